// RxnfileSaver: the rxnfile frame of V2000 and V3000 files.
#include "reaction/rxnfile_saver.h"

#include <cstring>
#include <ctime>

#include "formats/molfile_saver.h"
#include "io/output.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"

namespace tarvic
{

// The reaction pointers stay null until a save call sets them, and each save decides _v2000 anew.
// The output is held by reference and must outlive the saver.
RxnfileSaver::RxnfileSaver(Output& output)
    : mode(0), omit_date(false), add_stereo_descriptors(false), add_implicit_h(true), _output(output),
      _reaction(nullptr), _plain_reaction(nullptr), _query_reaction(nullptr), _v2000(true)
{
}

RxnfileSaver::~RxnfileSaver()
{
}

void RxnfileSaver::saveReaction(Reaction& reaction)
{
    // The frame is written through _reaction, the molecules through the typed pointer. The other
    // typed pointer has to be cleared, because _writeMol picks the kind by testing
    // _query_reaction: one left from an earlier save would send it to the wrong reaction.
    _reaction = &reaction;
    _plain_reaction = &reaction;
    _query_reaction = nullptr;
    _saveReaction();
}

void RxnfileSaver::saveQueryReaction(QueryReaction& reaction)
{
    _reaction = &reaction;
    _plain_reaction = nullptr;
    _query_reaction = &reaction;
    _saveReaction();
}

void RxnfileSaver::saveBaseReaction(BaseReaction& reaction)
{
    if (reaction.isQueryReaction())
        saveQueryReaction(reaction.asQueryReaction());
    else
        saveReaction(reaction.asReaction());
}

// Over every molecule in storage order, catalysts included.
bool RxnfileSaver::_needsV3000()
{
    // An empty reaction falls through to false and so gets V2000 in automatic mode.
    for (int i = _reaction->begin(); i != _reaction->end(); i = _reaction->next(i))
    {
        BaseMolecule& mol = _reaction->getBaseMolecule(i);
        if (mol.hasHighlighting())
            return true;
        // Passing either test is enough to stay with V2000; a molecule has to fail both to force
        // V3000 here.
        if (!mol.stereocenters.haveAllAbsAny() && !mol.stereocenters.haveAllAndAny())
            return true;
        // Wider numbers would shift the columns of the V2000 lines.
        if (!MolfileSaver::fitsV2000(mol))
            return true;
    }
    return false;
}

void RxnfileSaver::_saveReaction()
{
    // Any mode other than 1 or 2 counts as automatic, and only then are the molecules scanned.
    if (mode == 2)
        _v2000 = false;
    else if (mode == 1)
        _v2000 = true;
    else
        _v2000 = !_needsV3000();

    // One writer serves the whole file, its version fixed to that of the frame, so that frame and
    // molecules agree.
    MolfileSaver saver(_output);
    saver.mode = _v2000 ? MolfileSaver::MODE_2000 : MolfileSaver::MODE_3000;
    saver.write_cip_descriptors = add_stereo_descriptors;
    saver.write_implicit_h_groups = add_implicit_h;

    _writeRxnHeader();

    _writeReactantsHeader();
    // A V2000 frame has no block lines, so roles follow only from the counts line and the position
    // of each molecule. The order reactants, products, catalysts must therefore stay as it is.
    for (int i = _reaction->reactantBegin(); i != _reaction->reactantEnd(); i = _reaction->reactantNext(i))
    {
        _writeMolHeader();
        _writeMol(saver, i);
    }
    _writeReactantsFooter();

    _writeProductsHeader();
    for (int i = _reaction->productBegin(); i != _reaction->productEnd(); i = _reaction->productNext(i))
    {
        _writeMolHeader();
        _writeMol(saver, i);
    }
    _writeProductsFooter();

    // The same test decides on the third number of the counts line, so that number and the agent
    // block appear or stay away together.
    if (_reaction->catalystCount() > 0)
    {
        _writeCatalystsHeader();
        for (int i = _reaction->catalystBegin(); i != _reaction->sideEnd(); i = _reaction->catalystNext(i))
        {
            _writeMolHeader();
            _writeMol(saver, i);
        }
        _writeCatalystsFooter();
    }

    _writeRxnFooter();
}

void RxnfileSaver::_writeRxnHeader()
{
    _output.writeStringCR(_v2000 ? "$RXN" : "$RXN V3000");

    // The name up to its terminating zero, or to the end of the array.
    const Array<char>& name = _reaction->name;
    // An empty name gives length 0 and still takes up its line, which keeps the later header lines
    // in place. The size is tested before the character is read.
    int length = 0;
    while (length < name.size() && name[length] != 0)
        length++;
    _output.write(name.ptr(), length);
    _output.writeCR();

    // One reading of the local time per header; localtime_r fills a record
    // of this call, as writers run on several threads.
    struct tm stamp;
    // With omit_date, or when the local time cannot be had, the zeroed record is what gets
    // printed: month 0 + 1 and zeros for the rest, which gives 0100000000.
    std::memset(&stamp, 0, sizeof(stamp));
    if (!omit_date)
    {
        time_t now = time(nullptr);
        if (localtime_r(&now, &stamp) == nullptr)
            std::memset(&stamp, 0, sizeof(stamp));
    }
    // tm_mon counts from 0 and tm_year from 1900, hence the + 1 and the % 100: a tm_year of 124
    // prints as 24.
    _output.printfCR(" -TARVIC- %02d%02d%02d%02d%02d", stamp.tm_mon + 1, stamp.tm_mday, stamp.tm_year % 100,
                     stamp.tm_hour, stamp.tm_min);
    _output.writeCR();

    int reactants = _reaction->reactantsCount();
    int products = _reaction->productsCount();
    int catalysts = _reaction->catalystCount();
    if (_v2000)
    {
        // Counts are padded to three columns and run together, so 12 reactants and 1 product give
        // " 12  1".
        if (catalysts > 0)
            _output.printfCR("%3d%3d%3d", reactants, products, catalysts);
        else
            _output.printfCR("%3d%3d", reactants, products);
    }
    else
    {
        if (catalysts > 0)
            _output.printfCR("M  V30 COUNTS %d %d %d", reactants, products, catalysts);
        else
            _output.printfCR("M  V30 COUNTS %d %d", reactants, products);
    }
}

void RxnfileSaver::_writeReactantsHeader()
{
    if (!_v2000)
        _output.writeStringCR("M  V30 BEGIN REACTANT");
}

void RxnfileSaver::_writeReactantsFooter()
{
    if (!_v2000)
        _output.writeStringCR("M  V30 END REACTANT");
}

void RxnfileSaver::_writeProductsHeader()
{
    if (!_v2000)
        _output.writeStringCR("M  V30 BEGIN PRODUCT");
}

void RxnfileSaver::_writeProductsFooter()
{
    if (!_v2000)
        _output.writeStringCR("M  V30 END PRODUCT");
}

void RxnfileSaver::_writeCatalystsHeader()
{
    if (!_v2000)
        _output.writeStringCR("M  V30 BEGIN AGENT");
}

void RxnfileSaver::_writeCatalystsFooter()
{
    if (!_v2000)
        _output.writeStringCR("M  V30 END AGENT");
}

void RxnfileSaver::_writeRxnFooter()
{
    if (!_v2000)
        _output.writeStringCR("M  END");
}

void RxnfileSaver::_writeMolHeader()
{
    if (_v2000)
        _output.writeStringCR("$MOL");
}

void RxnfileSaver::_writeMol(MolfileSaver& saver, int idx)
{
    saver.omit_date = omit_date;
    // The pointer set by the save call selects the kind; the plain pointer is null whenever this
    // one is not.
    if (_query_reaction != nullptr)
    {
        QueryMolecule& mol = _query_reaction->getQueryMolecule(idx);
        if (_v2000)
            saver.saveQueryMolecule(mol);
        else
            saver.saveQueryCtab3000(mol);
    }
    else
    {
        Molecule& mol = _plain_reaction->getMolecule(idx);
        if (_v2000)
            saver.saveMolecule(mol);
        else
            saver.saveCtab3000(mol);
    }
}

} // namespace tarvic
