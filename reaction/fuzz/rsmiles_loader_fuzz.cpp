// Feeds arbitrary bytes to the reaction SMILES reader as a reaction, as a
// query reaction and as reaction SMARTS, each on a fresh reader; every
// reaction that loads is written with the reaction SMILES writer (and a plain
// one with the canonical writer) and the text is read back. Readers and
// writers may refuse with their errors (the reader never with a container's
// error); a crash, a sanitizer report, another exception type or a hang is a
// fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/exception.h"
#include "formats/fuzz/reader_refusal.h"
#include "formats/fuzz/smiles_saver_round_trip.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "reaction/canonical_rsmiles_saver.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"
#include "reaction/rsmiles_loader.h"
#include "reaction/rsmiles_saver.h"

using namespace tarvic;

namespace
{

bool load(const Array<char>& text, BaseReaction& rxn, bool smarts)
{
    BufferScanner scanner(text.ptr(), text.size());
    RSmilesLoader loader(scanner);
    loader.smarts_mode = smarts;
    try
    {
        if (rxn.isQueryReaction())
            loader.loadQueryReaction(rxn.asQueryReaction());
        else
            loader.loadReaction(rxn.asReaction());
        return true;
    }
    catch (Exception& e)
    {
        reader_refusal::check(e);
        return false;
    }
}

void reread(const Array<char>& text, bool query, bool smarts)
{
    if (query)
    {
        QueryReaction back;
        load(text, back, smarts);
    }
    else
    {
        Reaction back;
        load(text, back, smarts);
    }
}

void writePlain(BaseReaction& rxn, bool smarts)
{
    Array<char> text;
    ArrayOutput out(text);
    RSmilesSaver saver(out);
    saver.smarts_mode = smarts;
    try
    {
        if (rxn.isQueryReaction())
            saver.saveQueryReaction(rxn.asQueryReaction());
        else
            saver.saveReaction(rxn.asReaction());
    }
    catch (Exception&)
    {
        return;
    }
    reread(text, rxn.isQueryReaction(), smarts);
}

// The canonical molecule writer is steep beyond the round trip's limits;
// each side is written as one molecule.
bool withinCanonicalLimits(Reaction& rxn)
{
    const int sides[] = {REACTANT, CATALYST, PRODUCT};
    for (int side : sides)
    {
        int atoms = 0, aromatic = 0;
        for (int i = rxn.sideBegin(side); i != rxn.sideEnd(); i = rxn.sideNext(side, i))
        {
            Molecule& mol = rxn.getMolecule(i);
            atoms += mol.vertexCount();
            aromatic += smiles_saver_round_trip::aromaticAtoms(mol);
        }
        if (atoms > smiles_saver_round_trip::MAX_ATOMS_FOR_CANONICAL ||
            aromatic > smiles_saver_round_trip::MAX_AROMATIC_ATOMS_FOR_CANONICAL)
            return false;
    }
    return true;
}

void writeCanonical(Reaction& rxn)
{
    try
    {
        if (!withinCanonicalLimits(rxn))
            return;
    }
    catch (Exception&)
    {
        return;
    }
    Array<char> text;
    ArrayOutput out(text);
    CanonicalRSmilesSaver saver(out);
    try
    {
        saver.saveReaction(rxn);
    }
    catch (Exception&)
    {
        return;
    }
    reread(text, false, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    Array<char> text;
    text.copy((const char*)data, (int)size);

    {
        Reaction rxn;
        if (load(text, rxn, false))
        {
            writePlain(rxn, false);
            writeCanonical(rxn);
        }
    }
    {
        QueryReaction rxn;
        if (load(text, rxn, false))
        {
            writePlain(rxn, false);
            writePlain(rxn, true);
        }
    }
    {
        QueryReaction rxn;
        if (load(text, rxn, true))
            writePlain(rxn, true);
    }
    return 0;
}
