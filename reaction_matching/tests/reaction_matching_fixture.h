// Shared fixtures of the reaction matching tests: reactions and query
// reactions read from reaction SMILES or SMARTS and aromatized as the search
// core prepares them, a handler that cancels at once, and the message of an
// error.
#pragma once

#include <string>

#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "io/scanner.h"
#include "molecule/base_molecule.h"
#include "molecule/molecule_arom.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"
#include "reaction/rsmiles_loader.h"

namespace tarvic
{
namespace reaction_matching_test
{

inline void loadReaction(const std::string& text, Reaction& rxn, bool aromatize = true)
{
    BufferScanner scanner(text.c_str(), (int)text.size());
    RSmilesLoader loader(scanner);
    loader.loadReaction(rxn);
    if (aromatize)
        rxn.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
}

// SMILES read as a query reaction, or SMARTS.
inline void loadQuery(const std::string& text, QueryReaction& rxn, bool smarts = false)
{
    BufferScanner scanner(text.c_str(), (int)text.size());
    RSmilesLoader loader(scanner);
    loader.smarts_mode = smarts;
    loader.loadQueryReaction(rxn);
    rxn.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
}

// The reacting-centre mark of bond `bond` of the molecule at pool index idx.
inline void setMark(BaseReaction& rxn, int idx, int bond, int mark)
{
    rxn.getReactingCenterArray(idx)[bond] = mark;
}

// Per molecule in pool order its role and the marks of its bonds:
// "R: 2 8 | P: 2 8".
inline std::string marks(BaseReaction& rxn)
{
    std::string out;
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
    {
        BaseMolecule& mol = rxn.getBaseMolecule(i);
        if (!out.empty())
            out += " | ";
        int side = rxn.getSideType(i);
        out += side == REACTANT ? "R:" : (side == PRODUCT ? "P:" : "C:");
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
            out += " " + std::to_string(rxn.getReactingCenter(i, e));
    }
    return out;
}

// Per molecule in pool order the mapping numbers of its atoms: "1 2 | 1 2".
inline std::string numbers(BaseReaction& rxn)
{
    std::string out;
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
    {
        BaseMolecule& mol = rxn.getBaseMolecule(i);
        if (!out.empty())
            out += " | ";
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            out += (v == mol.vertexBegin() ? "" : " ") + std::to_string(rxn.getAAM(i, v));
    }
    return out;
}

class CancelledHandler : public CancellationHandler
{
public:
    bool isCancelled() override
    {
        return true;
    }
    const char* cancelledRequestMessage() override
    {
        return "stopped by test";
    }
};

template <typename Call> std::string errorOf(Call call)
{
    try
    {
        call();
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "no error";
}

} // namespace reaction_matching_test
} // namespace tarvic
