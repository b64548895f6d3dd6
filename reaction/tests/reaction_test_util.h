// Shared helpers of the reaction tests: molecules and queries from SMILES
// text, reactions built from lists of texts, and the message of an error.
#pragma once

#include <string>
#include <vector>

#include "base/exception.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"

namespace tarvic
{
namespace reaction_test
{

// Map numbers become mapping numbers, as inside reaction SMILES.
inline void loadMolecule(const char* text, Molecule& mol)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.inside_reaction_smiles = true;
    loader.loadMolecule(mol);
}

inline void loadQuery(const char* text, QueryMolecule& mol)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.inside_reaction_smiles = true;
    loader.loadQueryMolecule(mol);
}

inline void loadSmarts(const char* text, QueryMolecule& mol)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.smarts_mode = true;
    loader.loadSMARTS(mol);
}

// Adds a copy of the molecule read from text in the given role.
inline int addMolecule(BaseReaction& rxn, int side, const char* text)
{
    Molecule mol;
    loadMolecule(text, mol);
    switch (side)
    {
    case REACTANT:
        return rxn.addReactantCopy(mol, nullptr, nullptr);
    case PRODUCT:
        return rxn.addProductCopy(mol, nullptr, nullptr);
    default:
        return rxn.addCatalystCopy(mol, nullptr, nullptr);
    }
}

inline int addQuery(QueryReaction& rxn, int side, const char* text)
{
    QueryMolecule mol;
    loadQuery(text, mol);
    switch (side)
    {
    case REACTANT:
        return rxn.addReactantCopy(mol, nullptr, nullptr);
    case PRODUCT:
        return rxn.addProductCopy(mol, nullptr, nullptr);
    default:
        return rxn.addCatalystCopy(mol, nullptr, nullptr);
    }
}

// The pool indexes a walk visits.
template <typename Next> std::vector<int> walk(BaseReaction& rxn, int first, Next next)
{
    std::vector<int> out;
    for (int i = first; i != rxn.end(); i = next(i))
        out.push_back(i);
    return out;
}

inline std::vector<int> values(const Array<int>& array)
{
    return std::vector<int>(array.ptr(), array.ptr() + array.size());
}

// The message of the toolkit error the call raises, or "no error".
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

} // namespace reaction_test
} // namespace tarvic
