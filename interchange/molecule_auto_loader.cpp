// MoleculeAutoLoader: the detection sequence and the MDLCT decoder.
#include "interchange/molecule_auto_loader.h"

#include <cstring>

#include "base/cancellation_handler.h"
#include "base/reusable_variables_pool.h"
#include "formats/molfile_loader.h"
#include "formats/sdf_loader.h"
#include "formats/smiles_loader.h"
#include "formats/zcm_loader.h"
#include "formats/zcm_saver.h"
#include "interchange/cml_loader.h"
#include "interchange/inchi_wrapper.h"
#include "io/gzip_scanner.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"
#include "names/molecule_name_parser.h"

namespace tarvic
{

namespace
{

const int MDLCT_MAX_LINE = 90;

bool lineIs(const Array<char>& line, const char* text)
{
    int n = (int)strlen(text);
    return line.size() == n && memcmp(line.ptr(), text, n) == 0;
}

} // namespace

LOCAL_POOL_DEFINE(MoleculeAutoLoader)

MoleculeAutoLoader::MoleculeAutoLoader(Scanner& scanner) : AutoLoaderInput(scanner), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(properties)
{
    _init();
}

MoleculeAutoLoader::MoleculeAutoLoader(const Array<char>& arr) : AutoLoaderInput(arr), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(properties)
{
    _init();
}

MoleculeAutoLoader::MoleculeAutoLoader(const char* str) : AutoLoaderInput(str), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(properties)
{
    _init();
}

void MoleculeAutoLoader::_init()
{
    stereochemistry_options.reset();
    ignore_cistrans_errors = false;
    ignore_closing_bond_direction_mismatch = false;
    ignore_noncritical_query_features = false;
    treat_x_as_pseudoatom = false;
    skip_3d_chirality = false;
    force_chiral_flag = false;
    ignore_bad_valence = false;
    // The map comes back with what an earlier loader left.
    properties.clear();
}

void MoleculeAutoLoader::loadMolecule(Molecule& mol)
{
    _loadMolecule(mol, false);
    mol.setIgnoreBadValenceFlag(ignore_bad_valence);
}

void MoleculeAutoLoader::loadQueryMolecule(QueryMolecule& mol)
{
    _loadMolecule(mol, true);
}

void MoleculeAutoLoader::_loadMolecule(BaseMolecule& mol, bool query)
{
    properties.clear();

    // Gzip and Zcm are taken for plain molecules only.
    if (!query && _tryGzip(mol.asMolecule()))
        return;
    if (_tryMdlct(mol, query))
        return;
    if (!query && _tryZcm(mol.asMolecule()))
        return;
    if (_tryCml(mol, query))
        return;
    if (Scanner::isSingleLine(*_scanner))
    {
        _loadSingleLine(mol, query);
        return;
    }
    _loadSdRecord(mol, query);
}

bool MoleculeAutoLoader::_tryGzip(Molecule& mol)
{
    return _unwrapGzip([this, &mol](MoleculeAutoLoader& nested) {
        nested.stereochemistry_options = stereochemistry_options;
        nested.ignore_noncritical_query_features = ignore_noncritical_query_features;
        nested.treat_x_as_pseudoatom = treat_x_as_pseudoatom;
        nested.skip_3d_chirality = skip_3d_chirality;
        nested.force_chiral_flag = force_chiral_flag;
        nested.loadMolecule(mol);
    });
}

bool MoleculeAutoLoader::_tryMdlct(BaseMolecule& mol, bool query)
{
    POOLED_LOCAL(Array<char>, molfile);
    if (!tryMDLCT(*_scanner, molfile))
        return false;
    BufferScanner text(molfile);
    _loadMolfile(text, mol, query);
    return true;
}

bool MoleculeAutoLoader::_tryZcm(Molecule& mol)
{
    if (!_startsWithContainer(ZcmSaver::checkVersion))
        return false;
    ZcmLoader loader(*_scanner);
    loader.loadMolecule(mol);
    return true;
}

bool MoleculeAutoLoader::_tryCml(BaseMolecule& mol, bool query)
{
    // A declaration or a root element may stand before the molecule: the
    // reader starts at the molecule element.
    if (!_findElement("<molecule"))
        return false;
    CmlLoader loader(*_scanner);
    loader.stereochemistry_options = stereochemistry_options;
    if (query)
        loader.loadQueryMolecule(mol.asQueryMolecule());
    else
        loader.loadMolecule(mol.asMolecule());
    return true;
}

void MoleculeAutoLoader::_loadSingleLine(BaseMolecule& mol, bool query)
{
    long long pos = _scanner->tell();
    char prefix[6];
    int got = 0;
    while (got < 6 && !_scanner->isEOF())
        prefix[got++] = _scanner->readChar();
    _scanner->seek(pos, SEEK_SET);

    if (got == 6 && memcmp(prefix, "InChI=", 6) == 0)
    {
        if (query)
            throw Error("InChI input doesn't support query molecules");
        // The word ends at the line break too: the library refuses a text
        // that carries it.
        POOLED_LOCAL(Array<char>, word);
        _scanner->readWord(word, " \t\r\n");
        // The word stops at a zero byte as well; the text after it would be
        // dropped without a word.
        if (!_scanner->isEOF() && _scanner->lookNext() == 0)
            throw Error("the InChI text holds a zero byte");
        InchiWrapper wrapper;
        wrapper.loadMoleculeFromInchi(word.ptr(), mol.asMolecule());
        return;
    }

    POOLED_LOCAL(Array<char>, smiles_error);
    try
    {
        SmilesLoader loader(*_scanner);
        loader.stereochemistry_options = stereochemistry_options;
        loader.ignore_cistrans_errors = ignore_cistrans_errors;
        loader.ignore_closing_bond_direction_mismatch = ignore_closing_bond_direction_mismatch;
        if (query)
            loader.loadQueryMolecule(mol.asQueryMolecule());
        else
            loader.loadMolecule(mol.asMolecule());
        return;
    }
    catch (CancellationError&)
    {
        // A cancel or time limit stops the load: no name is tried.
        throw;
    }
    catch (Exception& e)
    {
        smiles_error.readString(e.message(), true);
    }

    if (!query)
    {
        // A chemical name: the whole first line of the stream, from its very
        // start. The parser's own refusal is not what the user needs to see.
        try
        {
            POOLED_LOCAL(Array<char>, line);
            _scanner->seek(0, SEEK_SET);
            _scanner->readLine(line, true);
            // The parser takes a C string: a line holding a zero byte would
            // be read as the name before it.
            if (memchr(line.ptr(), 0, line.size() - 1) == nullptr)
            {
                MoleculeNameParser parser;
                parser.parseMolecule(line.ptr(), mol.asMolecule());
                return;
            }
        }
        catch (CancellationError&)
        {
            throw;
        }
        catch (Exception&)
        {
        }
    }
    throw Error("%s", smiles_error.ptr());
}

void MoleculeAutoLoader::_loadSdRecord(BaseMolecule& mol, bool query)
{
    SdfLoader sdf(*_scanner);
    sdf.readNext();
    properties.copy(sdf.properties);
    BufferScanner text(sdf.data);
    _loadMolfile(text, mol, query);
}

void MoleculeAutoLoader::_loadMolfile(Scanner& scanner, BaseMolecule& mol, bool query)
{
    MolfileLoader loader(scanner);
    loader.stereochemistry_options = stereochemistry_options;
    loader.treat_x_as_pseudoatom = treat_x_as_pseudoatom;
    loader.skip_3d_stereo = skip_3d_chirality;
    loader.force_chiral_flag = force_chiral_flag;
    loader.ignore_noncritical_query_features = ignore_noncritical_query_features;
    if (query)
        loader.loadQueryMolecule(mol.asQueryMolecule());
    else
        loader.loadMolecule(mol.asMolecule());
}

bool MoleculeAutoLoader::tryMDLCT(Scanner& scanner, Array<char>& out)
{
    long long pos = scanner.tell();
    // Most text runs through many short "lines" before it fails (blanks,
    // digits and capitals are all valid lengths), so lines are read whole
    // where the stream's length is known.
    long long total = scanner.length();
    POOLED_LOCAL(Array<char>, line);
    out.clear();
    bool ended = false;

    while (!scanner.isEOF())
    {
        int n = scanner.readByte();
        if (n > MDLCT_MAX_LINE)
        {
            scanner.seek(pos, SEEK_SET);
            return ended;
        }
        if (!_readMdlctLine(scanner, total, n, line))
        {
            scanner.seek(pos, SEEK_SET);
            return false;
        }
        // After the end line only these two continue the block.
        if (ended && !lineIs(line, "$END CTAB") && !lineIs(line, "$MOL"))
        {
            scanner.seek(pos, SEEK_SET);
            return true;
        }
        ended = lineIs(line, "M  END") || lineIs(line, "$END MOL");
        out.concat(line);
        out.push('\n');
    }
    scanner.seek(pos, SEEK_SET);
    return ended;
}

bool MoleculeAutoLoader::_readMdlctLine(Scanner& scanner, long long total, int n, Array<char>& line)
{
    if (total >= 0)
    {
        if (total - scanner.tell() < n)
            return false;
        line.clear_resize(n);
        scanner.read(n, line.ptr());
        return true;
    }
    line.clear();
    for (int i = 0; i < n; i++)
    {
        if (scanner.isEOF())
            return false;
        line.push(scanner.readChar());
    }
    return true;
}

void MoleculeAutoLoader::readAllDataToString(Scanner& scanner, Array<char>& out)
{
    char magic[2];
    long long pos = scanner.tell();
    bool gzipped = false;
    if (scanner.length() - pos >= 2)
    {
        scanner.readCharsFix(2, magic);
        scanner.seek(pos, SEEK_SET);
        gzipped = GZipScanner::isMagic(magic);
    }
    if (gzipped)
        _inflateBounded(scanner, out, MAX_INFLATED_SIZE);
    else
        scanner.readAll(out);
    out.push(0);
}

} // namespace tarvic
