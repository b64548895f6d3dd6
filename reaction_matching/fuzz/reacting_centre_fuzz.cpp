// Reads the first line of the input as a reaction SMILES and as a reaction
// SMARTS, puts the bytes after it as 32-bit reacting-centre marks on the
// bonds, and corrects the marks twice, as the search core does on indexed
// reactions, queries and targets. A toolkit error (a refused text, an atom
// without a valence) is allowed; a crash, a sanitizer report, another
// exception type, a large allocation or a second correction that changes a
// mark or a number is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/exception.h"
#include "io/scanner.h"
#include "molecule/base_molecule.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"
#include "reaction/rsmiles_loader.h"
#include "reaction_matching/reaction_automapper.h"

using namespace tarvic;

namespace
{

std::vector<int> snapshot(BaseReaction& rxn)
{
    std::vector<int> out;
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
    {
        BaseMolecule& mol = rxn.getBaseMolecule(i);
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            out.push_back(rxn.getAAM(i, v));
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
            out.push_back(rxn.getReactingCenter(i, e));
    }
    return out;
}

void run(BaseReaction& rxn, const uint8_t* marks, size_t size)
{
    for (int i = rxn.begin(); i != rxn.end() && size >= 4; i = rxn.next(i))
    {
        BaseMolecule& mol = rxn.getBaseMolecule(i);
        for (int e = mol.edgeBegin(); e != mol.edgeEnd() && size >= 4; e = mol.edgeNext(e))
        {
            uint32_t word;
            memcpy(&word, marks, 4);
            marks += 4;
            size -= 4;
            rxn.getReactingCenterArray(i)[e] = (int)word;
        }
    }

    try
    {
        ReactionAutomapper first(rxn);
        first.correctReactingCenters(true);
    }
    catch (Exception&)
    {
        return;
    }
    std::vector<int> corrected = snapshot(rxn);
    ReactionAutomapper second(rxn);
    second.correctReactingCenters(true);
    if (snapshot(rxn) != corrected)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* eol = (const uint8_t*)memchr(data, '\n', size);
    size_t text_size = eol == nullptr ? size : (size_t)(eol - data);
    std::string text((const char*)data, text_size);
    const uint8_t* marks = eol == nullptr ? data + size : eol + 1;
    size_t marks_size = (size_t)(data + size - marks);

    for (int smarts = 0; smarts < 2; smarts++)
    {
        Reaction plain;
        QueryReaction query;
        BaseReaction& rxn = smarts ? (BaseReaction&)query : (BaseReaction&)plain;
        try
        {
            BufferScanner scanner(text.c_str(), (int)text.size());
            RSmilesLoader loader(scanner);
            loader.smarts_mode = smarts != 0;
            if (smarts)
                loader.loadQueryReaction(query);
            else
                loader.loadReaction(plain);
        }
        catch (Exception&)
        {
            continue;
        }
        run(rxn, marks, marks_size);
    }
    return 0;
}
