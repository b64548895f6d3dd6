// Shared helpers of the reaction tests: molecules and queries from SMILES
// text, reactions built from lists of texts, and the message of an error.
#pragma once

#include <algorithm>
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

// An atom's label, mapping number and, where set, stereocentre type (@),
// radical (^), highlighting (*), inversion (~) and exact change (!).
inline std::string atomToken(BaseMolecule& mol, int v)
{
    Array<char> symbol;
    mol.getAtomSymbol(v, symbol);
    std::string out = symbol.ptr();
    if (mol.aam_numbers[v] != 0)
        out += ":" + std::to_string(mol.aam_numbers[v]);
    int type = mol.stereocenters.getType(v);
    if (type != 0)
        out += "@" + std::to_string(type);
    if (!mol.isPseudoAtom(v) && !mol.isRSite(v) && mol.getAtomRadical_NoThrow(v, 0) > 0)
        out += "^" + std::to_string(mol.getAtomRadical_NoThrow(v, 0));
    if (mol.isAtomHighlighted(v))
        out += "*";
    if (v < mol.inversion.size() && mol.inversion[v] != 0)
        out += "~" + std::to_string(mol.inversion[v]);
    if (v < mol.exact_change.size() && mol.exact_change[v] != 0)
        out += "!" + std::to_string(mol.exact_change[v]);
    return out;
}

// Bond marks: highlighting and a nonzero reacting centre.
inline std::string bondMarks(BaseMolecule& mol, int e)
{
    std::string out;
    if (mol.isBondHighlighted(e))
        out += "*";
    if (e < mol.reacting_center.size() && mol.reacting_center[e] != 0)
        out += "#" + std::to_string(mol.reacting_center[e]);
    return out;
}

// One line per molecule: its role, its atom tokens, then the bonds with
// their ends and marks.
inline std::string describeMolecule(BaseReaction& rxn, int i)
{
    std::string out;
    BaseMolecule& mol = rxn.getBaseMolecule(i);
    int side = rxn.getSideType(i);
    out += side == REACTANT ? "R:" : (side == PRODUCT ? "P:" : "C:");
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        out += " " + atomToken(mol, v);
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        const Edge& edge = mol.getEdge(e);
        out += " " + std::to_string(edge.beg) + "-" + std::to_string(edge.end) + bondMarks(mol, e);
    }
    return out + "\n";
}

// Every molecule in pool order.
inline std::string describe(BaseReaction& rxn)
{
    std::string out;
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
        out += describeMolecule(rxn, i);
    return out;
}

// As describe, the reactants first, then the products, then the catalysts,
// whatever the storage order.
inline std::string describeBySide(BaseReaction& rxn)
{
    std::string out;
    for (int side : {REACTANT, PRODUCT, CATALYST})
        for (int i = rxn.sideBegin(side); i != rxn.sideEnd(); i = rxn.sideNext(side, i))
            out += describeMolecule(rxn, i);
    return out;
}

// As describe, but independent of the atom and bond order within each
// molecule: sorted atom tokens, then sorted bonds named by their ends'
// tokens and order.
inline std::string describeUnordered(BaseReaction& rxn)
{
    std::string out;
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
    {
        BaseMolecule& mol = rxn.getBaseMolecule(i);
        int side = rxn.getSideType(i);
        std::vector<std::string> atoms, bonds;
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            atoms.push_back(atomToken(mol, v));
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        {
            const Edge& edge = mol.getEdge(e);
            std::string a = atomToken(mol, edge.beg), b = atomToken(mol, edge.end);
            if (b < a)
                std::swap(a, b);
            bonds.push_back("(" + a + " " + std::to_string(mol.getBondOrder(e)) + " " + b + ")" + bondMarks(mol, e));
        }
        std::sort(atoms.begin(), atoms.end());
        std::sort(bonds.begin(), bonds.end());
        out += side == REACTANT ? "R:" : (side == PRODUCT ? "P:" : "C:");
        for (const std::string& a : atoms)
            out += " " + a;
        for (const std::string& b : bonds)
            out += " " + b;
        out += "\n";
    }
    return out;
}

} // namespace reaction_test
} // namespace tarvic
