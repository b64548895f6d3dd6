// The reaction exact matcher's hooks: exact atom and bond comparisons with
// mapping-number and reacting-centre conditions, equal molecule counts, and
// the terminal hydrogens left out of each molecule pair.
#include "reaction_matching/reaction_exact_matcher.h"

#include "matching/molecule_exact_matcher.h"
#include "molecule/molecule.h"
#include "reaction/reaction.h"

namespace tarvic
{

// Turns the general reaction matcher into an equality test by installing four static hooks, which
// get the object back through the context pointer. The prepare hook compares molecule counts and
// sets the stereo switch, the enumerator hook drops plain terminal hydrogens and compares sizes
// for a molecule pair, and the atom and bond hooks judge single pairs. They share the flags field
// and read it when called, so flags must be set before the search starts and left alone while it
// runs.
ReactionExactMatcher::ReactionExactMatcher(Reaction& query, Reaction& target)
    : BaseReactionSubstructureMatcher(target), flags(-1), _query_reaction(query), _target_reaction(target)
{
    setQuery(query);
    match_atoms = _match_atoms;
    match_bonds = _match_bonds;
    prepare = _prepare;
    prepare_ee = _prepare_ee;
    context = this;
}

bool ReactionExactMatcher::_match_atoms(BaseReaction& query, Reaction& target, int query_molecule, int query_atom,
                                        int target_molecule, int target_atom, void* context)
{
    ReactionExactMatcher& self = *static_cast<ReactionExactMatcher*>(context);
    Molecule& query_mol = query.asReaction().getMolecule(query_molecule);
    Molecule& target_mol = target.getMolecule(target_molecule);

    // Paired molecules are compared whole: with ELE each atom keeps its
    // hydrogens, so that the formulas agree.
    if (!MoleculeExactMatcher::matchAtoms(query_mol, target_mol, query_atom, target_atom, self.flags) ||
        !MoleculeExactMatcher::matchHydrogens(query_mol, target_mol, query_atom, target_atom, self.flags))
        return false;
    // Just the presence of a mapping number is compared, not its value: atoms numbered 3 and 7
    // agree here, while 3 against 0 (unmapped) is refused.
    if (self.flags & CONDITION_AAM)
    {
        bool query_mapped = query.getAAM(query_molecule, query_atom) != 0;
        bool target_mapped = target.getAAM(target_molecule, target_atom) != 0;
        if (query_mapped != target_mapped)
            return false;
    }
    return true;
}

bool ReactionExactMatcher::_match_bonds(BaseReaction& query, Reaction& target, int query_molecule, int query_bond,
                                        int target_molecule, int target_bond, AromaticityMatcher* /*am*/,
                                        void* context)
{
    ReactionExactMatcher& self = *static_cast<ReactionExactMatcher*>(context);
    Molecule& query_mol = query.asReaction().getMolecule(query_molecule);
    Molecule& target_mol = target.getMolecule(target_molecule);

    if (!MoleculeExactMatcher::matchBonds(query_mol, target_mol, query_bond, target_bond, self.flags))
        return false;
    // Unlike mapping numbers, reacting-centre values must be equal, so a marked bond does not
    // match an unmarked one.
    if ((self.flags & CONDITION_REACTING_CENTERS) &&
        query.getReactingCenter(query_molecule, query_bond) != target.getReactingCenter(target_molecule, target_bond))
        return false;
    return true;
}

bool ReactionExactMatcher::_prepare(BaseReaction& query, Reaction& target, void* context)
{
    ReactionExactMatcher& self = *static_cast<ReactionExactMatcher*>(context);

    // Catalysts count here although the search never pairs them.
    if (query.count() != target.count())
        return false;
    // The stereo bit is copied once here; changing flags after this hook has run leaves
    // check_stereo as it was.
    self.check_stereo = (self.flags & CONDITION_STEREO) != 0;
    return true;
}

bool ReactionExactMatcher::_isIgnorableHydrogen(BaseMolecule& mol, int atom) const
{
    if (mol.getAtomNumber(atom) != 1)
        return false;
    const Vertex& vertex = mol.getVertex(atom);
    // This test must precede the neighbour lookup below, which needs a neighbour to read. A lone
    // hydrogen (degree 0) and a bridging one (degree 2) both stay in the match.
    if (vertex.degree() != 1)
        return false;
    // Both atoms of a hydrogen molecule are kept; otherwise nothing of it would be left to
    // compare.
    if (mol.getAtomNumber(vertex.neiVertex(vertex.neiBegin())) == 1)
        return false;
    return !(mol.getAtomIsotope(atom) != 0 && (flags & CONDITION_MASS));
}

// Hydrogens are dropped on both sides before counting, so a carbon drawn with four explicit
// hydrogens and a bare carbon both count as one atom. Equal counts matter because an embedding
// alone would also accept a query that is just part of a larger target.
bool ReactionExactMatcher::_prepare_ee(EmbeddingEnumerator& ee, BaseMolecule& query, Molecule& target,
                                       void* context)
{
    ReactionExactMatcher& self = *static_cast<ReactionExactMatcher*>(context);

    for (int v = query.vertexBegin(); v != query.vertexEnd(); v = query.vertexNext(v))
        if (self._isIgnorableHydrogen(query, v))
            ee.ignoreSubgraphVertex(v);
    for (int v = target.vertexBegin(); v != target.vertexEnd(); v = target.vertexNext(v))
        if (self._isIgnorableHydrogen(target, v))
            ee.ignoreSupergraphVertex(v);

    // Nothing is mapped yet: these are the atoms and bonds left to match.
    return ee.countUnmappedSubgraphVertices() == ee.countUnmappedSupergraphVertices() &&
           ee.countUnmappedSubgraphEdges() == ee.countUnmappedSupergraphEdges();
}

} // namespace tarvic
