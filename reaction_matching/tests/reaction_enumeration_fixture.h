// Shared fixtures of the enumeration tests: molecules read from SMILES, their
// canonical SMILES, and a rule read as reaction SMARTS with the shared
// objects of one run and a state for its first reactant, as the drivers
// build them.
#pragma once

#include <string>
#include <vector>

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/obj_array.h"
#include "base/red_black_string_map.h"
#include "formats/canonical_smiles_saver.h"
#include "formats/smiles_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"
#include "reaction/query_reaction.h"
#include "reaction/rsmiles_loader.h"
#include "reaction_matching/reaction_enumerator_state.h"
#include "reaction_matching/tests/reaction_enumerator_state_test_peer.h"

namespace tarvic
{
namespace reaction_enumeration_test
{

typedef ReactionEnumeratorStateTestPeer Peer;

inline void load(const char* text, Molecule& mol)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

inline void loadRule(const char* text, QueryReaction& rule)
{
    BufferScanner scanner(text);
    RSmilesLoader loader(scanner);
    loader.smarts_mode = true;
    loader.loadQueryReaction(rule);
}

inline std::string canonical(Molecule& mol)
{
    Array<char> text;
    ArrayOutput output(text);
    CanonicalSmilesSaver saver(output);
    saver.saveMolecule(mol);
    return std::string(text.ptr(), text.size());
}

// Aromatized, as products are compared.
inline std::string canonical(const char* smiles)
{
    Molecule mol;
    load(smiles, mol);
    mol.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
    return canonical(mol);
}

// A rule read as reaction SMARTS with the shared objects of one run and a
// state for its first reactant, as the drivers build them.
struct RuleRun
{
    explicit RuleRun(const char* rule)
    {
        loadRule(rule, reaction);
        for (int i = reaction.productBegin(); i != reaction.productEnd(); i = reaction.productNext(i))
        {
            QueryMolecule& part = reaction.getQueryMolecule(i);
            Array<int> mapping;
            products.mergeWithMolecule(part, &mapping, 0);
            product_aam.expandFill(products.vertexEnd(), 0);
            for (int v = part.vertexBegin(); v != part.vertexEnd(); v = part.vertexNext(v))
                product_aam[mapping[v]] = reaction.getAAM(i, v);
        }
        state.reset(new ReactionEnumeratorState(context, reaction, products, product_aam, smiles, monomers, count,
                                                tubes));
    }

    void addMonomer(int reactant, const char* smiles_text)
    {
        Molecule mol;
        load(smiles_text, mol);
        monomers.addMonomer(reactant, mol, 0, -1);
    }

    std::vector<Peer::Embedding> embeddings(const char* monomer)
    {
        Molecule mol;
        load(monomer, mol);
        return Peer::embeddings(state.ref(), mol);
    }

    ReactionEnumeratorContext context;
    QueryReaction reaction;
    QueryMolecule products;
    Array<int> product_aam;
    RedBlackStringMap<int, true> smiles;
    ReactionEnumeratorState::ReactionMonomers monomers;
    int count = 0;
    ObjArray<Array<int>> tubes;
    AutoPtr<ReactionEnumeratorState> state;
};

} // namespace reaction_enumeration_test
} // namespace tarvic
