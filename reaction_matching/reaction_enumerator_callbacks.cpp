// ReactionEnumeratorState: the callbacks that place a reactant template on a
// monomer (atom and bond tests, the bond mappings kept in step with the
// partial mapping, terminal R-sites sharing a monomer atom) and the judgement
// of each complete embedding, with the template-to-product atom mapping.
#include "reaction_matching/reaction_enumerator_state.h"

#include "base/reusable_variables_pool.h"
#include "matching/molecule_substructure_matcher.h"
#include "molecule/molecule_cis_trans.h"
#include "molecule/molecule_stereocenters.h"
#include "reaction/query_reaction.h"

namespace tarvic
{

namespace
{

const int ELEM_H = 1;
// Every match flag of the constraint evaluation.
const unsigned int ALL_FLAGS = 0xFFFFFFFFu;

ReactionEnumeratorState& stateOf(void* context)
{
    return *static_cast<ReactionEnumeratorState*>(context);
}

int explicitHydrogens(Molecule& molecule, int atom)
{
    const Vertex& vertex = molecule.getVertex(atom);
    int count = 0;
    for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        if (molecule.getAtomNumber(vertex.neiVertex(j)) == ELEM_H)
            count++;
    return count;
}

} // namespace

bool ReactionEnumeratorState::_matchVertexCallback(Graph& subgraph, Graph& supergraph, const int* /*core_sub*/,
                                                   int template_atom, int monomer_atom, void* context)
{
    ReactionEnumeratorState& state = stateOf(context);
    QueryMolecule& reactant = static_cast<QueryMolecule&>(subgraph);
    Molecule& monomer = static_cast<Molecule&>(supergraph);

    if (!MoleculeSubstructureMatcher::matchQueryAtom(&reactant.getAtom(template_atom), monomer, monomer_atom,
                                                     &state._fmcache, ALL_FLAGS))
        return false;

    if (state.transform_mode && monomer_atom < state._monomer_forbidden_atoms.size() &&
        state._monomer_forbidden_atoms[monomer_atom] >= state.max_reuse_count)
        return false;

    const Vertex& t_vertex = reactant.getVertex(template_atom);
    const Vertex& m_vertex = monomer.getVertex(monomer_atom);
    if (monomer.getAtomNumber(monomer_atom) == ELEM_H && t_vertex.degree() > 0 && m_vertex.degree() > 0)
    {
        int t_nei = t_vertex.neiVertex(t_vertex.neiBegin());
        const Vertex& t_heavy = reactant.getVertex(t_nei);
        int n_t = 0;
        for (int j = t_heavy.neiBegin(); j != t_heavy.neiEnd(); j = t_heavy.neiNext(j))
            if (t_heavy.neiVertex(j) != template_atom && state._bonds_mapping_sub[t_heavy.neiEdge(j)] < 0)
                n_t++;

        const int* core_super = state._ee->getSupergraphMapping();
        const Vertex& m_heavy = monomer.getVertex(m_vertex.neiVertex(m_vertex.neiBegin()));
        int n_m = 0;
        for (int j = m_heavy.neiBegin(); j != m_heavy.neiEnd(); j = m_heavy.neiNext(j))
        {
            int k = m_heavy.neiVertex(j);
            if (monomer.getAtomNumber(k) == ELEM_H)
            {
                // Among the free hydrogens of one heavy atom only the lowest
                // is tried: the others would give the same placements.
                if (core_super[k] < 0 && k < monomer_atom)
                    return false;
            }
            else if (state._bonds_mapping_super[m_heavy.neiEdge(j)] < 0)
                n_m++;
        }
        if (state._is_rg_exist && n_t < n_m)
            return false;
    }

    // With R-sites every heavy neighbour of an ordinary matched atom lies
    // under the template: substituents travel only through R-sites.
    if (state._is_rg_exist && !reactant.isRSite(template_atom) && !reactant.isPseudoAtom(template_atom))
    {
        int heavy = m_vertex.degree() - explicitHydrogens(monomer, monomer_atom);
        if (heavy > t_vertex.degree())
            return false;
    }
    return true;
}

bool ReactionEnumeratorState::_matchEdgeCallback(Graph& subgraph, Graph& supergraph, int template_bond,
                                                 int monomer_bond, void* context)
{
    ReactionEnumeratorState& state = stateOf(context);
    if (state._bonds_mapping_super[monomer_bond] >= 0)
        return false;
    QueryMolecule& reactant = static_cast<QueryMolecule&>(subgraph);
    return MoleculeSubstructureMatcher::matchQueryBond(&reactant.getBond(template_bond),
                                                       static_cast<BaseMolecule&>(supergraph), template_bond,
                                                       monomer_bond, state._am, ALL_FLAGS);
}

void ReactionEnumeratorState::_removeAtomCallback(Graph& subgraph, int template_atom, void* context)
{
    ReactionEnumeratorState& state = stateOf(context);
    MoleculeSubstructureMatcher::removeAtom(subgraph, template_atom, state._am);
    const Vertex& vertex = subgraph.getVertex(template_atom);
    for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
    {
        int bond = vertex.neiEdge(j);
        int mapped = state._bonds_mapping_sub[bond];
        if (mapped >= 0)
        {
            state._bonds_mapping_sub[bond] = -1;
            state._bonds_mapping_super[mapped] = -1;
        }
    }
}

void ReactionEnumeratorState::_addBondCallback(Graph& subgraph, Graph& supergraph, int template_bond,
                                               int monomer_bond, void* context)
{
    ReactionEnumeratorState& state = stateOf(context);
    MoleculeSubstructureMatcher::addBond(subgraph, supergraph, template_bond, monomer_bond, state._am);
    state._bonds_mapping_sub[template_bond] = monomer_bond;
    state._bonds_mapping_super[monomer_bond] = template_bond;
}

bool ReactionEnumeratorState::_allowManyToOneCallback(Graph& subgraph, int template_atom, void* /*context*/)
{
    QueryMolecule& reactant = static_cast<QueryMolecule&>(subgraph);
    return reactant.isRSite(template_atom) && reactant.getVertex(template_atom).degree() == 1;
}

// 1 rejects the embedding and lets the search go on; 0 accepts it and stops
// the search here, leaving its continuations with the drive.
int ReactionEnumeratorState::_embeddingCallback(Graph& subgraph, Graph& supergraph, int* core_sub, int* core_super,
                                                void* context)
{
    ReactionEnumeratorState& state = stateOf(context);

    // The checks only read the template and the monomer; the one copy the
    // embedding may need is the monomer's, when the cis-trans update may
    // invert it before it becomes the fragment.
    QueryMolecule& submolecule = static_cast<QueryMolecule&>(subgraph);
    Molecule& monomer = static_cast<Molecule&>(supergraph);

    if (!_checkForNeverUsed(&state, monomer))
        return 1;
    if (!state._is_rg_exist && !state._am->match(core_sub, core_super))
        return 1;
    if (!MoleculeStereocenters::checkSub(submolecule.stereocenters, monomer.stereocenters, core_sub, false))
        return 1;
    if (!MoleculeCisTrans::checkSub(submolecule, monomer, core_sub))
        return 1;

    POOLED_LOCAL(Array<int>, rp_mapping);
    rp_mapping.clear_resize(submolecule.vertexEnd());
    rp_mapping.fffill();
    state._findR2PMapping(submolecule, rp_mapping);

    // From here on the embedding changes the state: it works on a branch.
    AutoPtr<ReactionEnumeratorState> branch(new ReactionEnumeratorState(state));
    branch->_is_frag_search = state._is_frag_search;

    // Only a template double bond with a parity can make the cis-trans
    // update invert the monomer's centres; otherwise the monomer is read as
    // it is.
    bool may_invert = false;
    for (int e = submolecule.edgeBegin(); e != submolecule.edgeEnd() && !may_invert; e = submolecule.edgeNext(e))
        may_invert = submolecule.cis_trans.getParity(e) != 0;
    POOLED_LOCAL(Molecule, inverted);
    Molecule* supermolecule = &monomer;
    if (may_invert)
    {
        inverted.clone_KeepIndices(monomer, 0);
        supermolecule = &inverted;
    }
    branch->_cistransUpdate(submolecule, *supermolecule, rp_mapping, core_sub);
    branch->_stereocentersUpdate(submolecule, *supermolecule, rp_mapping, core_sub, core_super);
    // The monomer copy lives as long as its search, which outlasts every
    // branch of this embedding.
    if (!branch->_addFragment(*supermolecule, submolecule, rp_mapping, core_sub, core_super, supermolecule == &monomer))
        return 1;

    int next = state._reaction.reactantNext(state._reactant_idx);

    if (state.transform_mode)
    {
        branch->_productProcess();
        state._product_forbidden_atoms.copy(branch->_product_forbidden_atoms);
        state._kept_hydrogens.copy(branch->_kept_hydrogens);
        return 0;
    }

    _Drive& drive = *state._drive;
    if (state.one_tube && state.self_reaction && next != state._reaction.reactantEnd())
    {
        // The next template is looked for inside the fragments gathered so
        // far too: one molecule may play two reactant roles.
        AutoPtr<ReactionEnumeratorState> in_fragments(new ReactionEnumeratorState(branch.ref()));
        in_fragments->_reactant_idx = next;
        in_fragments->_is_frag_search = true;
        drive.pending_frag.reset(in_fragments.release());
    }
    // The branch itself goes on with the next template on the monomers.
    branch->_reactant_idx = next;
    branch->_is_frag_search = false;
    branch->_fmcache.clear();
    drive.pending_loop.reset(branch.release());
    return 0;
}

bool ReactionEnumeratorState::_checkForNeverUsed(ReactionEnumeratorState* state, Molecule& monomer)
{
    const Array<int>& used = state->_monomer_forbidden_atoms;
    for (int v = monomer.vertexBegin(); v != monomer.vertexEnd(); v = monomer.vertexNext(v))
        if (v >= used.size() || used[v] == 0)
            return true;
    return false;
}

void ReactionEnumeratorState::_findR2PMapping(QueryMolecule& reactant, Array<int>& mapping)
{
    Array<int>& aam = _reaction.getAAMArray(_reactant_idx);
    for (int v = reactant.vertexBegin(); v != reactant.vertexEnd(); v = reactant.vertexNext(v))
    {
        bool rsite = reactant.isRSite(v);
        if (!rsite && v >= aam.size())
            break;
        if (!rsite)
        {
            if (aam[v] != 0)
                mapping[v] = _product_aam_array.find(aam[v]);
            continue;
        }
        int group = reactant.getSingleAllowedRGroup(v);
        for (int w = _full_product->vertexBegin(); w != _full_product->vertexEnd(); w = _full_product->vertexNext(w))
            if (_full_product->isRSite(w) && _full_product->getSingleAllowedRGroup(w) == group)
            {
                mapping[v] = w;
                break;
            }
    }
}

} // namespace tarvic
