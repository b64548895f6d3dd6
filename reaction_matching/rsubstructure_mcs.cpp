// The automapper's search object: its atom and bond conditions, the marks of
// bond pairs, the reordered copy of the smaller molecule with the
// translation of maps, one embedding search and the mapper's substructure
// step.
#include "reaction_matching/rsubstructure_mcs.h"

#include <string.h>

#include "base/cancellation_handler.h"
#include "base/profiling.h"
#include "base/reusable_variables_pool.h"
#include "graph/automorphism_search.h"
#include "graph/embedding_enumerator.h"
#include "matching/max_common_submolecule.h"
#include "matching/molecule_neighbourhood_counters.h"
#include "molecule/base_molecule.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"
#include "reaction/base_reaction.h"
#include "reaction_matching/reaction_automapper.h"

namespace tarvic
{

namespace
{

// The cast is unchecked, so whatever graph reaches it must be a molecule. The graphs this object
// searches are, as they come from two BaseMolecule references or the copy made of one.
BaseMolecule& asMolecule(Graph& graph)
{
    return static_cast<BaseMolecule&>(graph);
}

// A mark of a made or broken bond: bit 4 of a mark; -1, "not a centre", is
// no mark of change.
bool madeOrBroken(int mark)
{
    // The test for a positive mark must stay: -1 has all its bits set, so -1 & 4 is 4 and "not a
    // centre" would pass as a change. Marks 4, 6 and 12 give true, 2 and 8 give false.
    return mark > 0 && (mark & 4) != 0;
}

// Ends the automorphism search once enough variants are recorded or the
// session is cancelled; caught where the search is run.
struct StopCollecting
{
};

// Scratch enumerator set up for one search of the substructure step.
void setUpEnumerator(EmbeddingEnumerator& ee, Graph& subgraph, bool strict, void* context,
                     int (*embedding)(Graph&, Graph&, int*, int*, void*))
{
    // The conditions cast userdata back to RSubstructureMcs and throw when it is null, so context
    // must be the search object itself.
    ee.setSubgraph(subgraph);
    ee.cb_match_vertex = RSubstructureMcs::atomConditionReact;
    ee.cb_match_edge = strict ? RSubstructureMcs::bondConditionReactStrict : RSubstructureMcs::bondConditionReact;
    ee.cb_embedding = embedding;
    ee.userdata = context;
}

} // namespace

// Shared by the other two constructors. The starting value 15 of the flags does not last, as
// setUpFlags computes them anew from the mapper's options. Both molecule numbers stay -1 until the
// next constructor sets them.
RSubstructureMcs::RSubstructureMcs(BaseReaction& reaction, const ReactionAutomapper& mapper)
    : _condition_flags(15), _aromaticity_options(AromaticityOptions::PLAIN), _mapper(mapper), _reaction(reaction),
      _react_number(-1), _product_number(-1), _sub_source(nullptr)
{
    setUpFlags(mapper);
}

// The numbers are indices of molecules in the reaction. They keep the caller's order even when the
// graphs are swapped inside, so _react_number belongs to the first molecule and _product_number to
// the second, whichever of them is searched as the subgraph.
RSubstructureMcs::RSubstructureMcs(BaseReaction& reaction, int sub_num, int super_num,
                                   const ReactionAutomapper& mapper)
    : RSubstructureMcs(reaction, mapper)
{
    _react_number = sub_num;
    _product_number = super_num;
    _setUpGraphs(reaction.getBaseMolecule(sub_num), reaction.getBaseMolecule(super_num));
}

// For two molecules given directly, without their numbers in the reaction. Both numbers stay -1,
// so no reacting centre can be looked up and bonds are compared by order alone. The atom condition
// still reads the flags through userdata, hence it is set to this object.
RSubstructureMcs::RSubstructureMcs(BaseReaction& reaction, BaseMolecule& sub, BaseMolecule& super,
                                   const ReactionAutomapper& mapper)
    : RSubstructureMcs(reaction, mapper)
{
    _setUpGraphs(sub, super);
    cb_vertex_condition = atomConditionReact;
    cb_edge_condition = bondConditionReactSimple;
    userdata = this;
}

RSubstructureMcs::~RSubstructureMcs()
{
}

// Builds the mask from nothing: each property the mapper does not ignore adds its bit. With only
// charges ignored, isotope, radical and valence are compared. The aromaticity options are kept for
// rebuilding the reactant.
void RSubstructureMcs::setUpFlags(const ReactionAutomapper& mapper)
{
    _condition_flags = 0;
    if (!mapper.ignore_charges)
        _condition_flags |= CONDITION_CHARGE;
    if (!mapper.ignore_isotopes)
        _condition_flags |= CONDITION_ISOTOPE;
    if (!mapper.ignore_radicals)
        _condition_flags |= CONDITION_RADICAL;
    if (!mapper.ignore_valence)
        _condition_flags |= CONDITION_VALENCE;
    _aromaticity_options = mapper.aromaticity_options;
}

BaseReaction& RSubstructureMcs::getReaction()
{
    return _reaction;
}

int RSubstructureMcs::getReactNumber() const
{
    return _react_number;
}

int RSubstructureMcs::getProductNumber() const
{
    return _product_number;
}

void RSubstructureMcs::_checkGraphs() const
{
    if (_sub == nullptr || _super == nullptr)
        throw ReactionAutomapper::Error("internal AAM error: not initialized sub-mcs molecules");
}

// The mapper's own handler takes precedence, and the session's is asked only when the mapper has
// none. With neither, the work counts as not cancelled.
bool RSubstructureMcs::_isCancelled() const
{
    CancellationHandler* handler = _mapper.getCancellationHandler();
    if (handler == nullptr)
        handler = getCancellationHandler();
    return handler != nullptr && handler->isCancelled();
}

// The first molecule as the caller gave it. _inverted tells that the subgraph stands for the
// second molecule, so the first one is then the supergraph. Either side may be the reordered copy,
// so its atom and bond numbers need translating before they leave this object.
BaseMolecule& RSubstructureMcs::_firstSide() const
{
    return asMolecule(_inverted ? *_super : *_sub);
}

BaseMolecule& RSubstructureMcs::_secondSide() const
{
    return asMolecule(_inverted ? *_sub : *_super);
}

// ---- the reordered copy ----

void RSubstructureMcs::_setUpGraphs(BaseMolecule& first, BaseMolecule& second)
{
    // The order matters: setGraphs decides which molecule is the subgraph, _sub_source remembers
    // that original, and only then does the transposition point _sub at the copy.
    setGraphs(first, second);
    _sub_source = &asMolecule(*_sub);
    _createQueryTransposition();
}

// Makes a copy of the subgraph with its atoms in an order derived from their neighbourhoods, meant
// for the embedding search, and the tables that lead back to the original numbers. From the last
// line on, _sub is the copy, and all atom and bond numbers of the subgraph are the copy's.
void RSubstructureMcs::_createQueryTransposition()
{
    BaseMolecule& source = *_sub_source;

    MoleculeAtomNeighbourhoodCounters counters;
    if (source.isQueryMolecule())
        counters.calculate(source.asQueryMolecule());
    else
        counters.calculate(source.asMolecule());
    _reordered_sub.reset(source.neu());

    POOLED_LOCAL(Array<int>, order);
    counters.makeTranspositionForSubstructure(source, order);
    BaseMolecule& copy = _reordered_sub.ref();
    copy.makeSubmolecule(source, order, &_sub_order, 0);

    // _sub_order leads from an atom of the source to its atom in the copy, and this table leads
    // back: when _sub_order[5] is 0, _sub_order_inverse[0] becomes 5. Entries without a
    // counterpart stay -1.
    _sub_order_inverse.clear_resize(_sub_order.size());
    _sub_order_inverse.fffill();
    for (int i = 0; i < _sub_order.size(); i++)
        if (_sub_order[i] >= 0)
            _sub_order_inverse[_sub_order[i]] = i;

    // Reacting centres are stored by the bond numbers of the reaction's molecule, while the copy
    // may number its bonds differently. Bonds are therefore paired by their two end atoms, and a
    // bond with an end outside the copy is left out.
    _sub_bond_origin.clear_resize(copy.edgeEnd());
    _sub_bond_origin.fffill();
    for (int b = source.edgeBegin(); b != source.edgeEnd(); b = source.edgeNext(b))
    {
        const Edge& edge = source.getEdge(b);
        int u = _sub_order[edge.beg];
        int v = _sub_order[edge.end];
        if (u < 0 || v < 0)
            continue;
        int copy_bond = copy.findEdgeIndex(u, v);
        if (copy_bond >= 0)
            _sub_bond_origin[copy_bond] = b;
    }

    _sub = &copy;
}

// Maps given by callers lead from atoms of the first molecule to atoms of the second, in original
// numbers. This rewrites one into the copy's numbers. A null map gives an empty one, which fixes
// no pairs. The input is left as it was.
void RSubstructureMcs::_transposeInputMap(const Array<int>* in_map, Array<int>& out_map) const
{
    out_map.clear();
    if (in_map == nullptr)
        return;
    if (_reordered_sub.get() == nullptr)
    {
        out_map.copy(*in_map);
        return;
    }

    if (_inverted)
    {
        // The copy is of the second molecule: translate the values.
        out_map.clear_resize(in_map->size());
        // The index stays and the value changes: with in_map[3] = 5 and _sub_order[5] = 0, the
        // result has out_map[3] = 0.
        out_map.fffill();
        for (int i = 0; i < in_map->size(); i++)
            if ((*in_map)[i] >= 0)
                out_map[i] = _sub_order[(*in_map)[i]];
    }
    else
    {
        // The copy is of the first molecule: move the entries.
        int size = in_map->size() > _reordered_sub->vertexEnd() ? in_map->size() : _reordered_sub->vertexEnd();
        // The index changes and the value stays: with in_map[5] = 3 and _sub_order[5] = 0, the
        // result has out_map[0] = 3. The larger of the two sizes is taken, so that every atom
        // number of the copy is a valid index even when the input map is short.
        out_map.clear_resize(size);
        out_map.fffill();
        for (int i = 0; i < in_map->size() && i < _sub_order.size(); i++)
            if (_sub_order[i] >= 0)
                out_map[_sub_order[i]] = (*in_map)[i];
    }
}

// The reverse of _transposeInputMap, done in place, for maps about to be handed to the caller. It
// must run exactly once per result, since a second pass would translate numbers that are already
// original.
void RSubstructureMcs::_detransposeOutputMap(Array<int>* map) const
{
    if (map == nullptr || _reordered_sub.get() == nullptr)
        return;

    POOLED_LOCAL(Array<int>, buffer);
    if (_inverted)
    {
        buffer.clear_resize(map->size());
        buffer.fffill();
        for (int i = 0; i < map->size(); i++)
            if ((*map)[i] >= 0)
                buffer[i] = _sub_order_inverse[(*map)[i]];
    }
    else
    {
        // The result is indexed by source atoms, so it takes the size of _sub_order and not that
        // of the map. A separate buffer is needed because entries move, and writing into the map
        // would overwrite some not yet read.
        buffer.clear_resize(_sub_order.size());
        buffer.fffill();
        for (int i = 0; i < map->size() && i < _sub_order_inverse.size(); i++)
            if (_sub_order_inverse[i] >= 0)
                buffer[_sub_order_inverse[i]] = (*map)[i];
    }
    map->copy(buffer);
}

// The copy is recognised by its address. A bond of any other molecule already has the number the
// reaction uses.
int RSubstructureMcs::_getTransposedBondIndex(BaseMolecule& mol, int bond) const
{
    if (_reordered_sub.get() != nullptr && &mol == _reordered_sub.get())
        return _sub_bond_origin[bond];
    return bond;
}

// ---- conditions ----

bool RSubstructureMcs::_matchAtoms(BaseMolecule& m1, BaseMolecule& m2, int a1, int a2, int flags)
{
    // R-sites are settled first: two of them match when their bits are equal, whatever the flags,
    // and an R-site never matches an ordinary atom.
    bool rsite1 = m1.isRSite(a1);
    bool rsite2 = m2.isRSite(a2);
    if (rsite1 && rsite2)
        return m1.getRSiteBits(a1) == m2.getRSiteBits(a2);
    if (rsite1 || rsite2)
        return false;

    // Pseudo atoms are compared by name and only with each other. Past this block both atoms are
    // pseudo or neither is, which is why the later checks look at pseudo1 alone.
    bool pseudo1 = m1.isPseudoAtom(a1);
    bool pseudo2 = m2.isPseudoAtom(a2);
    if (pseudo1 && pseudo2)
    {
        if (strcmp(m1.getPseudoAtom(a1), m2.getPseudoAtom(a2)) != 0)
            return false;
    }
    else if (pseudo1 || pseudo2)
        return false;
    else if (m1.getAtomNumber(a1) != m2.getAtomNumber(a2))
        return false;

    if ((flags & CONDITION_ISOTOPE) && m1.getAtomIsotope(a1) != m2.getAtomIsotope(a2))
        return false;

    // A charge of -100 is read as 0, so such an atom matches a neutral one but not one with charge
    // 1. The radical check below treats -1 the same way.
    if (flags & CONDITION_CHARGE)
    {
        int charge1 = m1.getAtomCharge(a1);
        int charge2 = m2.getAtomCharge(a2);
        if (charge1 == -100)
            charge1 = 0;
        if (charge2 == -100)
            charge2 = 0;
        if (charge1 != charge2)
            return false;
    }

    // Valence is compared only between ordinary atoms of two plain molecules; one query molecule
    // on either side turns the check off.
    if ((flags & CONDITION_VALENCE) && !pseudo1 && !m1.isQueryMolecule() && !m2.isQueryMolecule() &&
        m1.getAtomValence(a1) != m2.getAtomValence(a2))
        return false;

    if ((flags & CONDITION_RADICAL) && !pseudo1)
    {
        int radical1 = m1.getAtomRadical(a1);
        int radical2 = m2.getAtomRadical(a2);
        if (radical1 == -1)
            radical1 = 0;
        if (radical2 == -1)
            radical2 = 0;
        if (radical1 != radical2)
            return false;
    }
    return true;
}

bool RSubstructureMcs::atomConditionReact(Graph& g1, Graph& g2, const int* /*core*/, int i, int j, void* context)
{
    if (context == nullptr)
        throw ReactionAutomapper::Error("internal AAM error: userdata should be not null for atom match");
    RSubstructureMcs& self = *static_cast<RSubstructureMcs*>(context);
    return _matchAtoms(asMolecule(g1), asMolecule(g2), i, j, self._condition_flags);
}

// The order of the tests decides. Mark 4 on either side refuses the pair, then a bond of order 4
// matches anything, then the first molecule's mark is consulted before the second's. With marks 2
// and 8 the orders must be equal, as the 2 is met first; with 0 and 8 they must differ. Marks 6
// and 12 are not refused here: 6 asks for equal orders and 12 for different ones. Marks outside
// the listed values leave the orders free.
bool RSubstructureMcs::bondConditionReact(Graph& g1, Graph& g2, int e1, int e2, void* context)
{
    if (context == nullptr)
        throw ReactionAutomapper::Error("internal AAM error: userdata should be not null for bond match");
    RSubstructureMcs& self = *static_cast<RSubstructureMcs*>(context);
    BaseMolecule& m1 = asMolecule(g1);
    BaseMolecule& m2 = asMolecule(g2);

    // The zeros matter: getReactingCenters leaves them untouched when the two graphs are not this
    // object's pair, and the bonds are then compared by order.
    int react = 0, product = 0;
    self.getReactingCenters(m1, m2, e1, e2, react, product);
    int order1 = m1.getBondOrder(e1);
    int order2 = m2.getBondOrder(e2);

    if (react == 4 || product == 4)
        return false;
    if (order1 == 4 || order2 == 4)
        return true;
    if (react == 0 && product == 0)
        return order1 == order2;
    if (react == -1 || react == 2 || react == 6)
        return order1 == order2;
    if (react == 8 || react == 12)
        return order1 != order2;
    if (product == -1 || product == 2 || product == 6)
        return order1 == order2;
    if (product == 8 || product == 12)
        return order1 != order2;
    return true;
}

// Differs from bondConditionReact in refusing every mark with bit 4, so 6 and 12 are turned down
// as well as 4. For this reason the later tests need only -1, 2 and 8.
bool RSubstructureMcs::bondConditionReactStrict(Graph& g1, Graph& g2, int e1, int e2, void* context)
{
    if (context == nullptr)
        throw ReactionAutomapper::Error("internal AAM error: userdata should be not null for bond strict match");
    RSubstructureMcs& self = *static_cast<RSubstructureMcs*>(context);
    BaseMolecule& m1 = asMolecule(g1);
    BaseMolecule& m2 = asMolecule(g2);

    int react = 0, product = 0;
    self.getReactingCenters(m1, m2, e1, e2, react, product);
    int order1 = m1.getBondOrder(e1);
    int order2 = m2.getBondOrder(e2);

    // Bit 4 (made or broken) of a mark; -1, "not a centre", is no mark of
    // change and falls to the no-change rules below.
    if (madeOrBroken(react) || madeOrBroken(product))
        return false;
    if (order1 == 4 || order2 == 4)
        return true;
    if (react == 0 && product == 0)
        return order1 == order2;
    if (react == -1 || react == 2)
        return order1 == order2;
    if (react == 8)
        return order1 != order2;
    if (product == -1 || product == 2)
        return order1 == order2;
    if (product == 8)
        return order1 != order2;
    return true;
}

bool RSubstructureMcs::bondConditionReactSimple(Graph& g1, Graph& g2, int e1, int e2, void* /*context*/)
{
    return asMolecule(g1).getBondOrder(e1) == asMolecule(g2).getBondOrder(e2);
}

// The searches may pass the two molecules in either order, so the sides are told apart by address.
// rc_react receives the mark from the first molecule and rc_product that from the second,
// whichever came as m1. For example, when _inverted is set and m1 is the subgraph, e1 is
// translated to its original number and read from _product_number.
void RSubstructureMcs::getReactingCenters(BaseMolecule& m1, BaseMolecule& m2, int e1, int e2, int& rc_react,
                                          int& rc_product)
{
    _checkGraphs();
    bool m1_is_sub = &m1 == _sub && &m2 == _super;
    bool m1_is_super = &m1 == _super && &m2 == _sub;
    if (!m1_is_sub && !m1_is_super)
        return;

    BaseMolecule& sub = asMolecule(*_sub);
    int sub_bond = _getTransposedBondIndex(sub, m1_is_sub ? e1 : e2);
    int super_bond = m1_is_sub ? e2 : e1;
    int first_bond = _inverted ? super_bond : sub_bond;
    int second_bond = _inverted ? sub_bond : super_bond;
    rc_react = _reaction.getReactingCenter(_react_number, first_bond);
    rc_product = _reaction.getReactingCenter(_product_number, second_bond);
}

// Returns -2 for a molecule that is neither side, which keeps it apart from -1, "not a centre".
int RSubstructureMcs::findReactionCenter(BaseMolecule& mol, int bond)
{
    _checkGraphs();
    if (&mol == _sub)
        return _reaction.getReactingCenter(_inverted ? _product_number : _react_number,
                                           _getTransposedBondIndex(mol, bond));
    if (&mol == _super)
        return _reaction.getReactingCenter(_inverted ? _react_number : _product_number, bond);
    return -2;
}

// ---- searches ----

bool RSubstructureMcs::searchSubstructure(Array<int>* map)
{
    // The inherited search works on the reordered copy, so the map has to be translated back. That
    // happens only on success; otherwise the map is left as the search left it.
    bool found;
    try
    {
        found = SubstructureMcs::searchSubstructure(map);
    }
    catch (Exception&)
    {
        // Only a cancelled session turns a failure into "nothing found";
        // any other error is the caller's to see.
        if (_isCancelled())
            return false;
        throw;
    }
    if (found)
        _detransposeOutputMap(map);
    return found;
}

// Runs one prepared enumerator. Returns -1 when a fixed pair is refused, nothing is found or the
// session is cancelled, and otherwise the number of atoms written to out_map. Without out_map a
// successful search returns 0.
int RSubstructureMcs::_searchSubstructure(EmbeddingEnumerator& ee, const Array<int>* in_map, Array<int>* out_map)
{
    _checkGraphs();
    Graph& sub = *_sub;
    Graph& super = *_super;

    POOLED_LOCAL(Array<int>, fixes);
    _transposeInputMap(in_map, fixes);
    for (int i = 0; i < fixes.size(); i++)
    {
        int value = fixes[i];
        if (value < 0)
            continue;
        // The map is indexed by atoms of the first molecule, which is the supergraph when
        // _inverted is set. An entry fixes[3] = 0 then means subgraph atom 0 on supergraph atom 3;
        // otherwise it is subgraph atom 3 on supergraph atom 0.
        int sub_atom = _inverted ? value : i;
        int super_atom = _inverted ? i : value;
        // A pair naming no atom is refused like a pair the enumerator
        // refuses.
        if (!sub.hasVertex(sub_atom) || !super.hasVertex(super_atom) || !ee.fix(sub_atom, super_atom))
            return -1;
    }

    try
    {
        if (ee.process() == 1)
            return -1;
    }
    catch (Exception&)
    {
        if (_isCancelled())
            return -1;
        throw;
    }

    // Only the largest connected component of the subgraph is reported.
    int component = -1, best_size = 0;
    // The comparison is strict, so the first of several equally large components is kept: sizes 3,
    // 5, 5 choose component 1.
    int components = sub.countComponents();
    for (int c = 0; c < components; c++)
        if (sub.countComponentVertices(c) > best_size)
        {
            best_size = sub.countComponentVertices(c);
            component = c;
        }
    const Array<int>& decomposition = sub.getDecomposition();

    if (out_map == nullptr)
        return 0;

    const int* core_sub = ee.getSubgraphMapping();
    const int* core_super = ee.getSupergraphMapping();
    int count = 0;
    // The result must be indexed by atoms of the first molecule. That is the subgraph here and the
    // supergraph in the other branch, which therefore reads the enumerator's opposite mapping and
    // filters by the component of the subgraph atom found there.
    if (!_inverted)
    {
        out_map->clear_resize(sub.vertexEnd());
        out_map->fffill();
        for (int v = sub.vertexBegin(); v != sub.vertexEnd(); v = sub.vertexNext(v))
            if (decomposition[v] == component && core_sub[v] >= 0)
            {
                (*out_map)[v] = core_sub[v];
                count++;
            }
    }
    else
    {
        out_map->clear_resize(super.vertexEnd());
        out_map->fffill();
        for (int v = super.vertexBegin(); v != super.vertexEnd(); v = super.vertexNext(v))
        {
            int s = core_super[v];
            if (s >= 0 && decomposition[s] == component)
            {
                (*out_map)[v] = s;
                count++;
            }
        }
    }
    _detransposeOutputMap(out_map);
    return count;
}

// Rebuilds the reaction's reactant in its own object, so pointers to it stay valid. Cloning is
// skipped when init_rmol is that very molecule, which would otherwise be overwritten from itself.
// Aromatizing follows in both cases, as the bond conditions depend on the orders.
void RSubstructureMcs::_restoreReactant(BaseMolecule& init_rmol)
{
    BaseMolecule& mol = _reaction.getBaseMolecule(_react_number);
    if (&mol != &init_rmol)
        mol.clone(init_rmol, nullptr, nullptr, 0);
    mol.aromatize(_aromaticity_options);
}

// Tries up to four substructure searches, two on the reactant as it stands and two on the restored
// one, and gives the map with most atoms. It needs the constructor that sets the molecule numbers.
// out_map is written only when the result is true.
bool RSubstructureMcs::searchSubstructureReact(BaseMolecule& init_rmol, const Array<int>* in_map,
                                               Array<int>* out_map)
{
    _checkGraphs();

    POOLED_LOCAL(ObjArray<Array<int>>, tmp_maps);
    tmp_maps.clear();
    tmp_maps.resize(4);
    POOLED_LOCAL(Array<int>, in_map_cut);
    // Searches that are not run keep -1 and so cannot win over one that found something.
    int results[4] = {-1, -1, -1, -1};

    // The reordered copy stays as it was made at construction; a reactant
    // searched as the supergraph is the reaction's own molecule, rebuilt in
    // place, so each search gets an enumerator made over it as it is then.
    BaseMolecule& mol = _reaction.getBaseMolecule(_react_number);
    // A reactant too small to search is restored at once. Reading n again makes the later test for
    // growth fail, so searches 2 and 3 do not repeat the first two on the same molecule.
    int n = mol.vertexCount();
    if (n < 2)
    {
        _restoreReactant(init_rmol);
        n = mol.vertexCount();
    }

    if (_super->vertexCount() < 2 || _sub->vertexCount() < 2)
        return false;

    bool cut = false;
    if (n > 0 && in_map != nullptr && in_map->size() > 0)
    {
        // The incoming map may describe the full reactant, while the present one has fewer atoms.
        // With vertexEnd() at 4 and a map of 7 entries, only the entries of atoms below 4 are
        // taken; atoms beyond the end of a short map stay at -1, not fixed.
        in_map_cut.clear_resize(mol.vertexEnd());
        in_map_cut.fffill();
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            if (v < in_map->size())
                in_map_cut[v] = (*in_map)[v];
        cut = true;
    }

    // Searches 0 and 1 on the reactant as it is: strict, then regular.
    for (int s = 0; s < 2; s++)
    {
        EmbeddingEnumerator ee(*_super);
        setUpEnumerator(ee, *_sub, s == 0, this, _embedding);
        results[s] = _searchSubstructure(ee, cut ? &in_map_cut : nullptr, &tmp_maps[s]);
    }

    // This has to wait until searches 0 and 1 are done, as they are meant for the reactant before
    // its restoration. It runs even when they succeeded, so the reaction is left with the restored
    // reactant.
    _restoreReactant(init_rmol);

    // Searches 2 and 3 after the restoration, when the reactant grew.
    if (mol.vertexCount() > n)
        for (int s = 2; s < 4; s++)
        {
            // The atoms are back, so the whole incoming map is used here and not its cut version.
            EmbeddingEnumerator ee(*_super);
            setUpEnumerator(ee, *_sub, s == 2, this, _embedding);
            results[s] = _searchSubstructure(ee, in_map, &tmp_maps[s]);
        }

    // The highest count wins; on ties the lower search number.
    int best = 3;
    // Going down with >= gives ties to the lower number: results 4, 5, 5, -1 move best from 3 to 2
    // and then to 1, where it stays, as 4 is less than 5.
    for (int s = 2; s >= 0; s--)
        if (results[s] >= results[best])
            best = s;
    // A single matched atom is not accepted as a substructure, and neither is a failed search with
    // -1.
    if (results[best] < 2)
        return false;
    if (out_map != nullptr)
        out_map->copy(tmp_maps[best]);
    return true;
}

// ---- MCS step ----

bool RSubstructureMcs::searchMaxCommonSubReact(const Array<int>* in_map, Array<int>* out_map)
{
    _checkGraphs();
    if (out_map != nullptr)
        out_map->clear();
    // A cancelled session starts no search (a one-atom molecule would be
    // answered without the search ever asking).
    if (_isCancelled())
        return false;

    // The sides are taken in the caller's order and not as sub and super, so the incoming map and
    // the solution both lead from the first molecule to the second. One of them is the reordered
    // copy, which is why the maps are still translated.
    BaseMolecule& first = _firstSide();
    BaseMolecule& second = _secondSide();
    MaxCommonSubmolecule mcs(first, second);
    mcs.cb_edge_condition = bondConditionReact;
    mcs.cb_vertex_condition = atomConditionReact;
    mcs.max_iteration = 50000;
    mcs.cb_solution_order = cbMcsSolutionTerm;
    mcs.userdata = this;
    if (in_map != nullptr)
        _transposeInputMap(in_map, mcs.incoming_map);

    // The product is computed as long long because two int counts can overflow: 50000 bonds on
    // each side give 2500000000, more than a 32-bit int holds.
    try
    {
        // The exact search builds a point per pair of bonds, each with
        // bitsets over all points, before it can stop: beyond the bound the
        // approximate search answers, as after an exact search cut short.
        if ((long long)first.edgeCount() * second.edgeCount() > MAX_EXACT_MCS_BOND_PAIRS)
        {
            profilingAddCount("automapper: exact mcs skipped by size", 1);
            mcs.findApproximateMCS();
        }
        else
        {
            mcs.findExactMCS();
            if (mcs.stopped)
            {
                profilingAddCount("automapper: exact mcs stopped at its limit", 1);
                mcs.findApproximateMCS();
            }
        }
    }
    catch (Exception& e)
    {
        // This error is recognised by its text, so the wording searched for must match the one
        // thrown. It is passed on even in a cancelled session, unlike the others.
        if (strstr(e.message(), "input mapping incorrect") != nullptr)
            throw Exception(e);
        // Only a cancelled session turns a failure into "nothing found".
        if (_isCancelled())
            return false;
        throw;
    }

    // The best variant is chosen while the map still has the copy's numbers, as the scoring reads
    // the molecules searched; translating back comes last. A null out_map passes through all three
    // steps. The true returned says that the search ran to its end, not that atoms were matched.
    if (out_map != nullptr)
        mcs.getMaxSolutionMap(out_map, nullptr);
    _selectBestAutomorphism(out_map);
    _detransposeOutputMap(out_map);
    return true;
}

// A record holds the number of vertices, the number of edges, then one entry per vertex and one
// per edge. With 3 vertices and 2 edges, the edge entries are at positions 5 and 6. A negative
// entry is an unmatched bond. A matched pair counts twice when both its bonds are marked as made
// or broken.
int RSubstructureMcs::_countBrokenBonds(const Array<int>& record)
{
    BaseMolecule& first = _firstSide();
    BaseMolecule& second = _secondSide();
    int vertices = record[0];
    int edges = record[1];
    int count = 0;
    for (int i = 0; i < edges; i++)
    {
        int j = record[2 + vertices + i];
        if (j < 0)
            continue;
        if (madeOrBroken(_reaction.getReactingCenter(_react_number, _getTransposedBondIndex(first, i))))
            count++;
        if (madeOrBroken(_reaction.getReactingCenter(_product_number, _getTransposedBondIndex(second, j))))
            count++;
    }
    return count;
}

// Orders two solutions by rings first and only on a tie by the made or broken bonds they contain.
// The result is negative when a has fewer of them.
int RSubstructureMcs::cbMcsSolutionTerm(Array<int>& a, Array<int>& b, void* context)
{
    int rings = MaxCommonSubgraph::ringsSolutionTerm(a, b, context);
    if (rings != 0)
        return rings;
    RSubstructureMcs& self = *static_cast<RSubstructureMcs*>(context);
    return self._countBrokenBonds(a) - self._countBrokenBonds(b);
}

bool RSubstructureMcs::_cbAutoCheckAutomorphismReact(Graph& /*graph*/, const Array<int>& permutation,
                                                     const void* context)
{
    // The search hands its context over as const, but the variants are stored in this object, so
    // the const is cast away. The context must be the object that started the search.
    RSubstructureMcs& self = *const_cast<RSubstructureMcs*>(static_cast<const RSubstructureMcs*>(context));
    CancellationHandler* handler = getCancellationHandler();
    if (handler != nullptr && handler->isCancelled())
        throw StopCollecting();
    // Stored before the limit is tested, so the permutation that reaches the limit is still among
    // the candidates.
    self._collected_automorphisms.push().copy(permutation);
    if (self._collected_automorphisms.size() >= MAX_COLLECTED_AUTOMORPHISMS)
        throw StopCollecting();
    // Rejected, so that the search goes on offering variants.
    return false;
}

bool RSubstructureMcs::_cbAutoVertexReact(Graph& graph, int i, int j, const void* context)
{
    return atomConditionReact(graph, graph, nullptr, i, j, const_cast<void*>(context));
}

// A symmetric second molecule allows several equivalent maps, which may differ in how well they
// fit the reacting centres. The variants are made by applying automorphisms of the second molecule
// to the map, and the one with the highest score replaces it.
void RSubstructureMcs::_selectBestAutomorphism(Array<int>* map)
{
    if (map == nullptr || map->size() == 0)
        return;
    BaseMolecule& m1 = _firstSide();
    BaseMolecule& m2 = _secondSide();

    POOLED_LOCAL(Array<int>, ignore_atoms);
    // Atoms of the second molecule that the map does not use are masked with 1. Only entries of
    // mapped atoms are read from the permutations below.
    ignore_atoms.clear_resize(m2.vertexEnd());
    ignore_atoms.fill(1);
    for (int v = 0; v < map->size(); v++)
        if ((*map)[v] >= 0)
            ignore_atoms[(*map)[v]] = 0;

    _collected_automorphisms.clear();
    {
        // A search that stopped early is not used again.
        AutomorphismSearch search;
        search.find_canonical = false;
        search.ignore_mask = ignore_atoms.ptr();
        search.callback_context = this;
        search.cb_check_automorphism = _cbAutoCheckAutomorphismReact;
        try
        {
            search.process(m2);
        }
        catch (StopCollecting&)
        {
        }
        catch (Exception&)
        {
            // The search's own time limit: choose among those recorded.
            if (!_isCancelled())
                throw;
        }
    }

    // The map as it came sets the score to beat. Since only a strictly higher score is taken, it
    // stays unchanged on ties and when no variant was recorded.
    int best = _scoreSolution(&m1, &m2, *map);
    int chosen = -1;
    POOLED_LOCAL(Array<int>, current_map);
    for (int p = 0; p < _collected_automorphisms.size(); p++)
    {
        const Array<int>& permutation = _collected_automorphisms[p];
        current_map.copy(*map);
        // The permutation is applied to the values: with current_map[2] = 4 and permutation[4] =
        // 6, atom 2 now leads to 6. Unmapped atoms stay negative.
        for (int v = 0; v < current_map.size(); v++)
            if (current_map[v] >= 0)
                current_map[v] = permutation[current_map[v]];
        int score = _scoreSolution(&m1, &m2, current_map);
        if (score > best)
        {
            best = score;
            chosen = p;
        }
    }

    if (chosen >= 0)
    {
        const Array<int>& permutation = _collected_automorphisms[chosen];
        for (int v = 0; v < map->size(); v++)
            if ((*map)[v] >= 0)
                (*map)[v] = permutation[(*map)[v]];
    }
}

// Gives 1000 for each well matched bond and atom and 1 for each pair of atoms with equal degree,
// so degrees mostly settle ties. Three atoms and two bonds that all fit give 3 + 2000 + 3000 =
// 5003; if one of the bonds has another order, the score is 4003.
int RSubstructureMcs::_scoreSolution(BaseMolecule* m1, BaseMolecule* m2, Array<int>& map)
{
    int score = 0;
    POOLED_LOCAL(Array<int>, edge_map);
    edge_map.clear_resize(m1->edgeEnd());
    edge_map.fffill();

    for (int i = m1->vertexBegin(); i != m1->vertexEnd(); i = m1->vertexNext(i))
    {
        int j = i < map.size() ? map[i] : -1;
        if (j < 0)
            continue;
        const Vertex& vertex = m1->getVertex(i);
        if (vertex.degree() == m2->getVertex(j).degree())
            score++;
        // A bond is met from both of its ends, so it is only noted here and scored in the next
        // loop, where it counts once.
        for (int n = vertex.neiBegin(); n != vertex.neiEnd(); n = vertex.neiNext(n))
        {
            int k = vertex.neiVertex(n);
            if (k >= map.size() || map[k] < 0)
                continue;
            int e1 = vertex.neiEdge(n);
            int e2 = m2->findEdgeIndex(j, map[k]);
            if (e2 >= 0)
                edge_map[e1] = e2;
        }
    }

    for (int e1 = m1->edgeBegin(); e1 != m1->edgeEnd(); e1 = m1->edgeNext(e1))
    {
        int e2 = edge_map[e1];
        // The orders are compared as well because bondConditionReact also accepts bonds of
        // different order, for example when a mark says that the order changes.
        if (e2 >= 0 && bondConditionReact(*m1, *m2, e1, e2, this) && m1->getBondOrder(e1) == m2->getBondOrder(e2))
            score += 1000;
    }
    for (int i = m1->vertexBegin(); i != m1->vertexEnd(); i = m1->vertexNext(i))
    {
        int j = i < map.size() ? map[i] : -1;
        if (j >= 0 && atomConditionReact(*m1, *m2, nullptr, i, j, this))
            score += 1000;
    }
    return score;
}

} // namespace tarvic
