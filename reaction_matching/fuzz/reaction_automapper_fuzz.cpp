// Reads the input as a reaction SMILES and maps it in DISCARD, KEEP and
// ALTER mode, each on a fresh copy under a 1 s timeout, as the aam function
// does. A toolkit error (a refused text, an atom without a valence) is
// allowed; a crash, a sanitizer report, another exception type, a hang, a
// large allocation, a catalyst or hydrogen atom numbered, or a product
// number that no reactant atom carries is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "io/scanner.h"
#include "molecule/base_molecule.h"
#include "reaction/reaction.h"
#include "reaction/rsmiles_loader.h"
#include "reaction_matching/reaction_automapper.h"

using namespace tarvic;

namespace
{

void checkNumbers(Reaction& rxn, int mode)
{
    std::set<int> reactant_numbers;
    for (int r = rxn.reactantBegin(); r != rxn.reactantEnd(); r = rxn.reactantNext(r))
    {
        BaseMolecule& mol = rxn.getBaseMolecule(r);
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            reactant_numbers.insert(rxn.getAAM(r, v));
    }
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
    {
        BaseMolecule& mol = rxn.getBaseMolecule(i);
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        {
            int n = rxn.getAAM(i, v);
            if (n == 0)
                continue;
            if (rxn.getSideType(i) == CATALYST)
                abort();
            // KEEP leaves the numbers it found on atoms alone, hydrogens too.
            if (mode != ReactionAutomapper::MODE_KEEP && mol.getAtomNumber(v) == 1)
                abort();
            if (rxn.getSideType(i) == PRODUCT && reactant_numbers.count(n) == 0)
                abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 2048)
        return 0;
    std::string text((const char*)data, size);

    for (int mode = 0; mode < 3; mode++)
    {
        AutoCancellationHandler timeout(new TimeoutCancellationHandler(1000));
        Reaction rxn;
        try
        {
            BufferScanner scanner(text.c_str(), (int)text.size());
            RSmilesLoader loader(scanner);
            loader.loadReaction(rxn);
        }
        catch (Exception&)
        {
            return 0;
        }
        try
        {
            ReactionAutomapper mapper(rxn);
            mapper.automap(mode);
        }
        catch (Exception&)
        {
            continue;
        }
        checkNumbers(rxn, mode);
    }
    return 0;
}
