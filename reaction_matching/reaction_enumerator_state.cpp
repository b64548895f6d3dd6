// ReactionEnumeratorState: the monomer store, the state and its copies, the
// drive of the search (monomer choice, tubes, embedding searches on an
// explicit stack), product completion, the single transformation, the
// hydrogen fold and the simplicity test of a rule.
#include "reaction_matching/reaction_enumerator_state.h"

#include <cstring>

#include "base/cancellation_handler.h"
#include "base/hash_mix.h"
#include "base/reusable_variables_pool.h"
#include "formats/canonical_smiles_saver.h"
#include "io/output.h"
#include "molecule/molecule_cis_trans.h"
#include "molecule/molecule_stereocenters.h"
#include "reaction/query_reaction.h"

namespace tarvic
{

namespace
{

// Runs the enumeration on a stack of frames. A loop frame tries monomers for the current reactant
// template, and a search frame walks the embeddings of that template in one monomer. An accepted
// embedding leaves its branch states pending in the drive, which pushes them above the search, so
// one branch is finished before the next embedding is sought. A loop frame with no template left
// builds the product, checks its SMILES against those already registered and hands it to the
// callback. Copies of a state share the monomer store, the SMILES map, the product count and the
// tube lists by reference, but own their fragments and mappings.
const int ELEM_H = 1;

} // namespace

ReactionEnumeratorContext::ReactionEnumeratorContext() : aromaticity_options(AromaticityOptions::PLAIN)
{
}

// ---- monomer store ----

ReactionEnumeratorState::ReactionMonomers::ReactionMonomers()
{
}

int ReactionEnumeratorState::ReactionMonomers::size() const
{
    // A borrowed monomer has a null entry in this array, so the count covers copied and borrowed
    // monomers alike.
    return _monomers.size();
}

void ReactionEnumeratorState::ReactionMonomers::clear()
{
    _monomers.clear();
    _reactant_indices.clear();
    _depths.clear();
    _tube_indices.clear();
    _borrowed.clear();
    _aromatized.clear();
}

// Appends one row to six parallel arrays that must stay equally long, as one index reads them all.
// Exactly one of copy and borrowed is set by the two callers, and getMonomer falls back to the
// borrowed pointer when the copy is null.
void ReactionEnumeratorState::ReactionMonomers::_add(int reactant, Molecule* copy, Molecule* borrowed,
                                                     Molecule* aromatized, int depth, int tube)
{
    // Room is taken in the five plain arrays before _monomers gets the copy. If growing fails, no
    // row has been started and addMonomer still owns its molecule; once _monomers holds the
    // pointer, the pushes below need no more room.
    _reactant_indices.reserve(_reactant_indices.size() + 1);
    _depths.reserve(_depths.size() + 1);
    _tube_indices.reserve(_tube_indices.size() + 1);
    _borrowed.reserve(_borrowed.size() + 1);
    _aromatized.reserve(_aromatized.size() + 1);
    _monomers.add(copy);
    _reactant_indices.push(reactant);
    _depths.push(depth);
    _tube_indices.push(tube);
    _borrowed.push(borrowed);
    _aromatized.push(aromatized);
}

void ReactionEnumeratorState::ReactionMonomers::addMonomer(int reactant, Molecule& monomer, int depth, int tube)
{
    AutoPtr<Molecule> copy(new Molecule());
    copy->clone(monomer, nullptr, nullptr, 0);
    _add(reactant, copy.get(), nullptr, nullptr, depth, tube);
    copy.release();
}

// Stores two pointers and copies nothing, so both molecules must outlive this entry. The row gets
// depth 0 and tube -1, meaning that it belongs to no tube. The aromatized form is what a later
// search clones, which saves aromatizing the monomer again for every search.
void ReactionEnumeratorState::ReactionMonomers::addBorrowedMonomer(int reactant, Molecule& monomer,
                                                                   Molecule& aromatized)
{
    _add(reactant, nullptr, &monomer, &aromatized, 0, -1);
}

Molecule& ReactionEnumeratorState::ReactionMonomers::getMonomer(int index)
{
    if (index < 0 || index >= _monomers.size())
        throw Error("can't find monomer #%d", index);
    return _monomers[index] != nullptr ? *_monomers[index] : *_borrowed[index];
}

Molecule& ReactionEnumeratorState::ReactionMonomers::getMonomer(int reactant, int k)
{
    int seen = 0;
    // k counts from zero among the monomers of one reactant, and seen moves only on a matching
    // row. With reactant indices 0, 1, 0 and a request for reactant 0, k = 1, row 0 raises seen to
    // 1 and row 2 is returned.
    for (int i = 0; i < _reactant_indices.size(); i++)
        if (_reactant_indices[i] == reactant && seen++ == k)
            return getMonomer(i);
    throw Error("can't find reactant's #%d monomer #%d", reactant, k);
}

Molecule* ReactionEnumeratorState::ReactionMonomers::getAromatized(int index)
{
    // Called only for its range check, which throws on a bad index. The result is null for a
    // monomer added by copy, and _prepareSearch then aromatizes its own clone.
    getMonomer(index);
    return _aromatized[index];
}

void ReactionEnumeratorState::ReactionMonomers::removeMonomer(int index)
{
    // The range check comes before the first removal, so a bad index leaves all six arrays
    // untouched. Later rows move down by one, so positions noted earlier, as in _product_monomers
    // or the tube lists, then name other monomers.
    getMonomer(index);
    _monomers.remove(index);
    _reactant_indices.remove(index, 1);
    _depths.remove(index, 1);
    _tube_indices.remove(index, 1);
    _borrowed.remove(index, 1);
    _aromatized.remove(index, 1);
}

// ---- prepared templates ----

ReactionEnumeratorState::PreparedTemplates::PreparedTemplates()
{
}

void ReactionEnumeratorState::PreparedTemplates::clear()
{
    _templates.clear();
    _ready.clear();
    _product_atoms.clear();
    _product_atoms_ready.clear();
}

const ReactionEnumeratorState::PreparedTemplates::ProductAtom*
ReactionEnumeratorState::PreparedTemplates::findProductAtom(int i) const
{
    // The flag array tells whether an entry was ever filled, since growing the cache also creates
    // entries nobody has set. The pointer returned leads into the array that keepProductAtom
    // grows, so it should not be held across that call.
    if (i < 0 || i >= _product_atoms_ready.size() || _product_atoms_ready[i] == 0)
        return nullptr;
    return &_product_atoms[i];
}

void ReactionEnumeratorState::PreparedTemplates::keepProductAtom(int i, const ProductAtom& facts)
{
    // Skipped positions are created with flag 0. Keeping atom 4 in an empty cache makes five
    // entries flagged 0, 0, 0, 0, 1, and findProductAtom still answers null for the first four.
    _product_atoms.expand(i + 1);
    _product_atoms_ready.expandFill(i + 1, 0);
    _product_atoms[i] = facts;
    _product_atoms_ready[i] = 1;
}

QueryMolecule* ReactionEnumeratorState::PreparedTemplates::find(int reactant)
{
    if (reactant < 0 || reactant >= _ready.size() || _ready[reactant] == 0)
        return nullptr;
    return _templates[reactant];
}

QueryMolecule& ReactionEnumeratorState::PreparedTemplates::slot(int reactant)
{
    if (reactant < 0)
        throw Error("invalid reactant %d", reactant);
    // Positions up to the requested one are filled with null templates, and molecules are made
    // only on demand: asking for reactant 2 first gives three entries, of which only the last gets
    // a molecule. The reserve keeps the flags as long as the templates if adding fails.
    while (_templates.size() <= reactant)
    {
        _ready.reserve(_templates.size() + 1);
        _templates.add(nullptr);
        _ready.push(0);
    }
    // The flag goes down before the template is emptied and comes back only through setReady. A
    // preparation that throws half-way therefore leaves an entry that find reports as absent, and
    // the next search prepares it anew in the same object.
    _ready[reactant] = 0;
    if (_templates[reactant] == nullptr)
        _templates[reactant] = new QueryMolecule();
    _templates[reactant]->clear();
    return *_templates[reactant];
}

void ReactionEnumeratorState::PreparedTemplates::setReady(int reactant)
{
    _ready[reactant] = 1;
}

// ---- products kept back from the duplicate test ----

ReactionEnumeratorState::DeferredProducts::DeferredProducts() : _count(0), _registered(0)
{
}

int ReactionEnumeratorState::DeferredProducts::size() const
{
    // Entries below _registered are written already, those from there to _count are waiting, and
    // molecules from _count on are spare objects kept for reuse.
    return _count - _registered;
}

void ReactionEnumeratorState::DeferredProducts::clear()
{
    _count = 0;
    _registered = 0;
}

// Hands out the molecule at position _count, emptied but not yet counted. Unless keepSpare
// follows, the next call returns and clears the same object, so a product that is not kept back
// costs no new molecule.
Molecule& ReactionEnumeratorState::DeferredProducts::spare()
{
    if (_molecules.size() == _count)
    {
        AutoPtr<Molecule> added(new Molecule());
        _molecules.add(added.get());
        added.release();
    }
    Molecule& molecule = *_molecules[_count];
    molecule.clear();
    return molecule;
}

void ReactionEnumeratorState::DeferredProducts::keepSpare()
{
    // The key is computed before _count moves, so a failure here leaves the molecule a spare one
    // and not a kept product without a key.
    unsigned long long key = graphKey(*_molecules[_count]);
    _keys.expandFill(_molecules.size(), 0);
    _keys[_count] = key;
    _count++;
}

// Registers only those kept products that could share the SMILES of the given one, in the order
// they were built, and leaves the others waiting. A key of 0 means that no key could be made: a
// product with such a key forces everything to be registered, and a kept one with it is treated as
// matching.
void ReactionEnumeratorState::DeferredProducts::resolveLike(Molecule& product,
                                                            RedBlackStringMap<int, true>& smiles_array,
                                                            int& product_count)
{
    unsigned long long key = graphKey(product);
    if (key == 0)
    {
        resolve(smiles_array, product_count);
        return;
    }
    // The products to write move to the front, both parts in build order;
    // only pointers and keys move, so nothing here can fail.
    POOLED_LOCAL(Array<char>, write);
    write.clear_resize(_count);
    int matching = 0;
    for (int i = _registered; i < _count; i++)
    {
        write[i] = (_keys[i] == key || _keys[i] == 0) ? 1 : 0;
        matching += write[i];
    }
    if (matching == 0)
        return;
    POOLED_LOCAL(Array<Molecule*>, order);
    POOLED_LOCAL(Array<unsigned long long>, keys);
    // A stable split: the first pass takes the products to write, the second the rest. With
    // waiting keys A, B, A, C and a product of key A, the order becomes A, A, B, C.
    for (int pass = 1; pass >= 0; pass--)
        for (int i = _registered; i < _count; i++)
            if (write[i] == pass)
            {
                order.push(_molecules[i]);
                keys.push(_keys[i]);
            }
    for (int i = _registered; i < _count; i++)
    {
        _molecules[i] = order[i - _registered];
        _keys[i] = keys[i - _registered];
    }
    int end = _registered + matching;
    // The index moves on before the call, so a product whose registration throws is counted as
    // done and is not registered a second time by a later call.
    while (_registered < end)
        registerProductSmiles(*_molecules[_registered++], smiles_array, product_count);
    // The rest moves down to the front; the written molecules become spare.
    order.clear();
    keys.clear();
    // Rotates the array so that waiting products start at 0 again. From A, A, B, C with two
    // written it becomes B, C, A, A, and _count drops to 2. Every pointer is put back exactly
    // once, so no molecule is lost or owned twice.
    for (int i = _registered; i < _count; i++)
    {
        order.push(_molecules[i]);
        keys.push(_keys[i]);
    }
    for (int i = 0; i < _registered; i++)
    {
        order.push(_molecules[i]);
        keys.push(_keys[i]);
    }
    for (int i = 0; i < _count; i++)
    {
        _molecules[i] = order[i];
        _keys[i] = keys[i];
    }
    _count -= _registered;
    _registered = 0;
}

// Hashes the heavy-atom graph by refining atom values over three rounds of neighbours.
// Contributions are added up, so the numbering of atoms and bonds has no effect, and hydrogens are
// left out, so folded and explicit ones give the same key. Equal keys do not prove equal
// molecules; they only pick the products whose SMILES must be compared.
unsigned long long ReactionEnumeratorState::DeferredProducts::graphKey(Molecule& product)
{
    POOLED_LOCAL(Array<unsigned long long>, value);
    POOLED_LOCAL(Array<unsigned long long>, next);
    value.clear_resize(product.vertexEnd());
    next.clear_resize(product.vertexEnd());
    for (int e = product.edgeBegin(); e != product.edgeEnd(); e = product.edgeNext(e))
    {
        int order = product.getBondOrder(e);
        // A bond order outside 1 to 3 gives no key, and the callers read the 0 as "may match
        // anything".
        if (order < 1 || order > 3)
            return 0;
    }
    for (int v = product.vertexBegin(); v != product.vertexEnd(); v = product.vertexNext(v))
    {
        if (product.getAtomNumber(v) == ELEM_H)
            continue;
        const Vertex& vertex = product.getVertex(v);
        int degree = 0;
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
            if (product.getAtomNumber(vertex.neiVertex(j)) != ELEM_H)
                degree++;
        // Three fields share one word: the element from bit 32, the charge from bit 8 and the
        // heavy degree below. The added 1000 keeps negative charges from turning into huge
        // unsigned numbers: charge -1 is packed as 999 and charge 0 as 1000.
        value[v] = mixHash64(((unsigned long long)product.getAtomNumber(v) << 32) ^
                       ((unsigned long long)(product.getAtomCharge(v) + 1000) << 8) ^ (unsigned long long)degree);
    }
    for (int round = 0; round < 3; round++)
    {
        for (int v = product.vertexBegin(); v != product.vertexEnd(); v = product.vertexNext(v))
        {
            if (product.getAtomNumber(v) == ELEM_H)
                continue;
            const Vertex& vertex = product.getVertex(v);
            unsigned long long sum = 0;
            for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
            {
                int n = vertex.neiVertex(j);
                // The bond order is mixed in with the neighbour's value before the sum, so
                // swapping a single and a double bond between two different neighbours changes the
                // result. Sums go to next while value is only read, which keeps a round
                // independent of the order of visiting.
                if (product.getAtomNumber(n) != ELEM_H)
                    sum += mixHash64(value[n] + (unsigned long long)product.getBondOrder(vertex.neiEdge(j)));
            }
            next[v] = mixHash64(value[v] * 31 + sum);
        }
        for (int v = product.vertexBegin(); v != product.vertexEnd(); v = product.vertexNext(v))
            value[v] = next[v];
    }
    unsigned long long key = 0;
    for (int v = product.vertexBegin(); v != product.vertexEnd(); v = product.vertexNext(v))
        if (product.getAtomNumber(v) != ELEM_H)
            key += mixHash64(value[v]);
    // 0 is reserved for "no key", so a sum that happens to be 0, as for a product without heavy
    // atoms, is turned into 1.
    return key == 0 ? 1 : key;
}

void ReactionEnumeratorState::DeferredProducts::resolve(RedBlackStringMap<int, true>& smiles_array,
                                                        int& product_count)
{
    // A failure part-way leaves the products not yet registered kept.
    while (_registered < _count)
        registerProductSmiles(*_molecules[_registered++], smiles_array, product_count);
    // Only the two counters go back to zero; the molecules stay allocated and serve as spares for
    // the next products.
    clear();
}

// Returns 1 for a SMILES seen for the first time, 0 for a repeated one and -1 when none could be
// written. The map counts how often each SMILES occurred, while product_count rises only for new
// ones, so it is the number of distinct products.
int ReactionEnumeratorState::registerProductSmiles(Molecule& product, RedBlackStringMap<int, true>& smiles_array,
                                                   int& product_count)
{
    POOLED_LOCAL(Array<char>, cur_smiles);
    try
    {
        ArrayOutput output(cur_smiles);
        CanonicalSmilesSaver saver(output);
        saver.saveMolecule(product);
    }
    catch (Exception&)
    {
        return -1;
    }
    // The map is searched and filled by C string, so the buffer needs its closing zero before the
    // lookup.
    cur_smiles.push(0);
    int* count = smiles_array.at2(cur_smiles.ptr());
    if (count != nullptr)
    {
        (*count)++;
        return 0;
    }
    smiles_array.insert(cur_smiles.ptr(), 1);
    product_count++;
    return 1;
}

// ---- state ----

LOCAL_POOL_DEFINE(ReactionEnumeratorState)

ReactionEnumeratorState::ReactionEnumeratorState(ReactionEnumeratorContext& context, QueryReaction& reaction,
                                                 QueryMolecule& full_product, Array<int>& product_aam_array,
                                                 RedBlackStringMap<int, true>& smiles_array,
                                                 ReactionMonomers& monomers, int& product_count,
                                                 ObjArray<Array<int>>& tubes_monomers)
    : refine_proc(nullptr), product_proc(nullptr), userdata(nullptr), products_as_monomers(false),
      self_reaction(false), one_tube(false), keep_duplicates(false), transform_mode(false), max_depth(2),
      max_products(1000), max_reuse_count(10), known_proc(nullptr), deferred_products(nullptr),
      prepared_templates(nullptr), _enum_context(context), _reaction(reaction),
      _reactant_idx(reaction.reactantBegin()), _is_simple_transform(0), _product_count(product_count),
      _tubes_monomers(tubes_monomers), _product_aam_array(product_aam_array), _smiles_array(smiles_array),
      _reaction_monomers(monomers), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_fragments_aam_array),
      LOCAL_POOL_BIND(_own_full_product), LOCAL_POOL_BIND(_product_monomers), LOCAL_POOL_BIND(_monomer_mapping),
      LOCAL_POOL_BIND(_fragments), LOCAL_POOL_BIND(_is_needless_atom), LOCAL_POOL_BIND(_is_needless_bond),
      LOCAL_POOL_BIND(_bonds_mapping_sub), LOCAL_POOL_BIND(_bonds_mapping_super), LOCAL_POOL_BIND(_att_points),
      LOCAL_POOL_BIND(_fmcache), LOCAL_POOL_BIND(_monomer_forbidden_atoms), LOCAL_POOL_BIND(_product_forbidden_atoms),
      LOCAL_POOL_BIND(_kept_hydrogens), _am(nullptr), _ee(nullptr), _tube_idx(-1), _depth(0), _is_frag_search(false),
      _is_rg_exist(false), _drive(nullptr), _full_product(&full_product), _full_product_lent(false),
      _borrowed_fragments(nullptr)
{
    // Scratch objects come back as their last borrower left them; the own
    // product copy is made when needed.
    _fragments_aam_array.clear();
    _product_monomers.clear();
    _monomer_mapping.clear();
    _fragments.clear();
    _is_needless_atom.clear();
    _is_needless_bond.clear();
    _bonds_mapping_sub.clear();
    _bonds_mapping_super.clear();
    _att_points.clear();
    // One list for each product atom number, holding the fragment atoms that attach there.
    // _addFragment indexes it with the template-to-product mapping, so it must reach up to the
    // product's vertexEnd.
    _att_points.resize(_full_product->vertexEnd());
    _fmcache.clear();
    _monomer_forbidden_atoms.clear();
    _product_forbidden_atoms.clear();
    _kept_hydrogens.clear();

    // A single R-site in any reactant switches the whole rule to R-group handling, also for
    // templates that have none themselves.
    for (int i = reaction.reactantBegin(); i != reaction.reactantEnd(); i = reaction.reactantNext(i))
        if (reaction.getQueryMolecule(i).countRSites() > 0)
            _is_rg_exist = true;
}

// Copies the working data and shares the rest by reference or pointer, the matcher and enumerator
// pointers included. The fragment-search flag is not taken over but starts false, so a caller that
// needs it sets it afterwards, and the atom-match cache starts empty.
ReactionEnumeratorState::ReactionEnumeratorState(ReactionEnumeratorState& other)
    : refine_proc(other.refine_proc), product_proc(other.product_proc), userdata(other.userdata),
      products_as_monomers(other.products_as_monomers), self_reaction(other.self_reaction), one_tube(other.one_tube),
      keep_duplicates(other.keep_duplicates), transform_mode(other.transform_mode), max_depth(other.max_depth),
      max_products(other.max_products), max_reuse_count(other.max_reuse_count), known_proc(other.known_proc),
      deferred_products(other.deferred_products), prepared_templates(other.prepared_templates),
      _enum_context(other._enum_context),
      _reaction(other._reaction), _reactant_idx(other._reactant_idx), _is_simple_transform(other._is_simple_transform),
      _product_count(other._product_count), _tubes_monomers(other._tubes_monomers),
      _product_aam_array(other._product_aam_array), _smiles_array(other._smiles_array),
      _reaction_monomers(other._reaction_monomers), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_fragments_aam_array),
      LOCAL_POOL_BIND(_own_full_product), LOCAL_POOL_BIND(_product_monomers), LOCAL_POOL_BIND(_monomer_mapping),
      LOCAL_POOL_BIND(_fragments), LOCAL_POOL_BIND(_is_needless_atom), LOCAL_POOL_BIND(_is_needless_bond),
      LOCAL_POOL_BIND(_bonds_mapping_sub), LOCAL_POOL_BIND(_bonds_mapping_super), LOCAL_POOL_BIND(_att_points),
      LOCAL_POOL_BIND(_fmcache), LOCAL_POOL_BIND(_monomer_forbidden_atoms), LOCAL_POOL_BIND(_product_forbidden_atoms),
      LOCAL_POOL_BIND(_kept_hydrogens), _am(other._am), _ee(other._ee), _tube_idx(other._tube_idx),
      _depth(other._depth), _is_frag_search(false), _is_rg_exist(other._is_rg_exist), _drive(other._drive),
      _full_product(other._full_product), _full_product_lent(false), _borrowed_fragments(other._borrowed_fragments)
{
    // The copy reads the product that lives inside the other state, so that state must outlive it.
    // The mark makes _editFullProduct refuse to change the product from then on.
    if (_full_product == &other._own_full_product)
        other._full_product_lent = true;
    _fragments_aam_array.copy(other._fragments_aam_array);
    _product_monomers.copy(other._product_monomers);
    _monomer_mapping.copy(other._monomer_mapping);
    _fragments.clear();
    // Atom and bond numbers must survive the copy, because the mapping numbers, the needless marks
    // and the attachment points all refer to fragments by number.
    _fragments.clone_KeepIndices(other._fragments, 0);
    _is_needless_atom.copy(other._is_needless_atom);
    _is_needless_bond.copy(other._is_needless_bond);
    _bonds_mapping_sub.copy(other._bonds_mapping_sub);
    _bonds_mapping_super.copy(other._bonds_mapping_super);
    _att_points.clear();
    _att_points.reserve(other._att_points.size());
    for (int i = 0; i < other._att_points.size(); i++)
        _att_points.push().copy(other._att_points[i]);
    _fmcache.clear();
    _monomer_forbidden_atoms.copy(other._monomer_forbidden_atoms);
    _product_forbidden_atoms.copy(other._product_forbidden_atoms);
    _kept_hydrogens.copy(other._kept_hydrogens);
}

ReactionEnumeratorState::~ReactionEnumeratorState()
{
}

// Everything that only reads fragments goes through here, because _fragments is empty while a
// monomer is read in place. Code that changes them must call _ownFragments first.
Molecule& ReactionEnumeratorState::_fragmentsRead()
{
    return _borrowed_fragments != nullptr ? *_borrowed_fragments : _fragments;
}

void ReactionEnumeratorState::_ownFragments()
{
    if (_borrowed_fragments == nullptr)
        return;
    // Copy on first change: the borrowed molecule belongs to a search and must stay as it is.
    // Indices are kept so that the marks and attachment points recorded against it still fit.
    _fragments.clear();
    _fragments.clone_KeepIndices(*_borrowed_fragments, 0);
    _borrowed_fragments = nullptr;
}

QueryMolecule& ReactionEnumeratorState::_editFullProduct()
{
    // The first edit copies the product and points this state at the copy, so other states go on
    // reading the earlier one. Later edits reuse the copy, unless a state made from this one
    // already reads it.
    if (_full_product == &_own_full_product)
    {
        if (_full_product_lent)
            throw Error("internal: product templates changed while a copy reads them");
        return _own_full_product;
    }
    _own_full_product.clear();
    _own_full_product.clone_KeepIndices(*_full_product, 0);
    _full_product = &_own_full_product;
    return _own_full_product;
}

// ---- search runs and the drive ----

LOCAL_POOL_DEFINE(ReactionEnumeratorState::_SearchRun)

ReactionEnumeratorState::_SearchRun::_SearchRun()
    : LOCAL_POOL_INIT(), LOCAL_POOL_BIND(reactant), LOCAL_POOL_BIND(monomer), query(nullptr)
{
}

ReactionEnumeratorState::_SearchRun::~_SearchRun()
{
    // The enumerator and the matcher refer to the molecules: they go first.
    ee.free();
    am.free();
}

ReactionEnumeratorState::_Drive::_Frame::_Frame() : state(nullptr), next_monomer(-1)
{
}

ReactionEnumeratorState::_Drive::_Frame::~_Frame()
{
    // The search holds its state as callback data, so it has to go before the state it points to.
    run.free();
    owned.free();
}

ReactionEnumeratorState::_Drive::_Drive() : _cancellation(getCancellationHandler())
{
}

ReactionEnumeratorState::_Drive::~_Drive()
{
    // Newest frames first: a branch's copies never outlive it anyway, but
    // searches are torn down before the states they point into.
    while (_frames.size() > 0)
        _frames.removeLast();
}

// Takes ownership of the state at once when own is set, so it is freed even if no frame can be
// made. The state is also tied to this drive, which is where the embedding callback leaves its
// pending branches.
ReactionEnumeratorState::_Drive::_Frame& ReactionEnumeratorState::_Drive::_push(ReactionEnumeratorState* state,
                                                                                 bool own)
{
    AutoPtr<ReactionEnumeratorState> owned(own ? state : nullptr);
    AutoPtr<_Frame> frame(new _Frame());
    frame->state = state;
    _frames.add(frame.get());
    _Frame& placed = *frame.release();
    if (own)
        placed.owned.reset(owned.release());
    state->_drive = this;
    return placed;
}

void ReactionEnumeratorState::_Drive::pushLoop(ReactionEnumeratorState* state, bool own)
{
    _push(state, own);
}

void ReactionEnumeratorState::_Drive::pushSearch(ReactionEnumeratorState* state, bool own, Molecule& monomer,
                                                 bool from_store, const Molecule* aromatized)
{
    // The frame is on the stack before the search is prepared. If preparation throws, the drive
    // tears the frame down with the others, search first and then state.
    _Frame& frame = _push(state, own);
    frame.run.reset(new _SearchRun());
    state->_prepareSearch(frame.run.ref(), monomer, from_store, aromatized);
}

// Polled before each step of the drive. A missing handler means that the run cannot be cancelled,
// and a null message becomes an empty one. The error leaves run, and the destructor then unwinds
// the stack.
void ReactionEnumeratorState::_Drive::_pollCancellation()
{
    if (_cancellation != nullptr && _cancellation->isCancelled())
    {
        const char* message = _cancellation->cancelledRequestMessage();
        throw Error("%s", message != nullptr ? message : "");
    }
}

// Returns true only in transformation mode, as soon as an embedding is accepted; otherwise it
// works until the stack is empty and returns false. The newest frame is served first, so the
// search is depth-first without recursion.
bool ReactionEnumeratorState::_Drive::run()
{
    while (_frames.size() > 0)
    {
        _pollCancellation();
        _Frame& frame = *_frames.top();
        if (frame.run.get() == nullptr)
        {
            // True means that a search was pushed above this loop; the loop stays below and later
            // resumes at its next monomer.
            if (!_loopStep(frame))
                _frames.removeLast();
            continue;
        }

        ReactionEnumeratorState& state = *frame.state;
        _SearchRun& search = frame.run.ref();
        bool accepted = state._nextMatchProcess(search.ee.ref(), *search.query, search.monomer);
        // Without a further embedding the search is over. After an accepted one its frame stays on
        // the stack, and processNext picks up from there once all frames pushed above are gone.
        if (!accepted)
        {
            _frames.removeLast();
            continue;
        }
        if (state.transform_mode)
            return true;

        // The fragment search of the next template comes before its
        // placement on the monomers: push the placement first.
        ReactionEnumeratorState* loop = pending_loop.get() != nullptr ? pending_loop.release() : nullptr;
        ReactionEnumeratorState* frag = pending_frag.get() != nullptr ? pending_frag.release() : nullptr;
        // Holds the fragment branch while the loop is pushed, so a failure there does not leak it.
        AutoPtr<ReactionEnumeratorState> frag_holder(frag);
        if (loop != nullptr)
            pushLoop(loop, true);
        if (frag != nullptr)
            pushSearch(frag_holder.release(), true, frag->_fragmentsRead(), false);
    }
    return false;
}

bool ReactionEnumeratorState::_Drive::_loopStep(_Frame& frame)
{
    ReactionEnumeratorState& state = *frame.state;
    // The limit and the end of the templates are checked once, on the first visit. A loop already
    // under way goes on through its monomers, and each branch meets the limit in its own loop
    // frame.
    if (frame.next_monomer < 0)
    {
        if (state._productLimitReached())
            return false;
        if (state._reactant_idx == state._reaction.reactantEnd())
        {
            state._productProcess();
            return false;
        }
        // Transformation mode reaches its only monomer through
        // performSingleTransformation.
        if (state.transform_mode)
            return false;
        frame.next_monomer = 0;
    }

    ReactionMonomers& store = state._reaction_monomers;
    // The store may grow while the loop runs (products fed back), and the
    // loop sees the new monomers.
    while (frame.next_monomer < store.size())
    {
        // The position advances before anything is pushed, so a resumed loop never repeats a
        // monomer.
        int i = frame.next_monomer++;
        if (!state.one_tube && !state._isMonomerFromCurTube(i))
            continue;
        // Without self-reaction, a monomer with a stored depth other than 0, such as a product fed
        // back, is used at most once in a product. This line does not hold back a monomer of depth
        // 0.
        if (!state.self_reaction && store._depths[i] != 0 && state._product_monomers.find(i) != -1)
            continue;

        AutoPtr<ReactionEnumeratorState> copy(new ReactionEnumeratorState(state));
        // Depths add up over the monomers of one product. With max_depth 2 a sum of 3 still passes
        // the test below and 4 ends the loop; _productProcess applies a tighter limit and builds
        // nothing from depth 2 on.
        copy->_depth += store._depths[i];
        // The first monomer that is too deep ends the whole loop.
        if (copy->_depth - 1 > state.max_depth)
            return false;
        copy->_product_monomers.push(i);
        pushSearch(copy.release(), true, store.getMonomer(i), true, store.getAromatized(i));
        return true;
    }
    return false;
}

int ReactionEnumeratorState::buildProduct()
{
    // Pushing this state points _drive at the local object, so the former pointer is put back
    // before that object goes out of scope.
    _Drive* outer = _drive;
    _Drive drive;
    drive.pushLoop(this, false);
    drive.run();
    _drive = outer;
    return 0;
}

bool ReactionEnumeratorState::_startEmbeddingEnumerator(Molecule& monomer)
{
    _Drive* outer = _drive;
    _Drive drive;
    drive.pushSearch(this, false, monomer, false);
    // The result is true only in transformation mode with an accepted embedding. In the other
    // modes the drive runs dry and the answer is false, however many products were made.
    bool stopped = drive.run();
    _drive = outer;
    return stopped;
}

// The template made ready for the search: the prepared one when the driver
// keeps it, else made (and kept, when the driver keeps templates).
QueryMolecule& ReactionEnumeratorState::_prepareTemplate(_SearchRun& run)
{
    // A kept template serves every later search for the same reactant, so nothing may change it
    // once it is marked ready.
    if (prepared_templates != nullptr)
    {
        QueryMolecule* ready = prepared_templates->find(_reactant_idx);
        if (ready != nullptr)
            return *ready;
    }
    QueryMolecule& ee_reactant =
        prepared_templates != nullptr ? prepared_templates->slot(_reactant_idx) : run.reactant;
    const AromaticityOptions& options = _enum_context.aromaticity_options;
    ee_reactant.clear();
    ee_reactant.clone(_reaction.getQueryMolecule(_reactant_idx), nullptr, nullptr, 0);
    // Parities from coordinates: a copy without coordinates keeps the ones
    // it was read with, which a rebuild from nothing would erase.
    if (BaseMolecule::hasCoord(ee_reactant))
        ee_reactant.cis_trans.build(nullptr);
    ee_reactant.aromatize(options);

    // This must come before the splitting below, and it rejects the template with an error instead
    // of skipping the bond.
    for (int e = ee_reactant.edgeBegin(); e != ee_reactant.edgeEnd(); e = ee_reactant.edgeNext(e))
    {
        const Edge& edge = ee_reactant.getEdge(e);
        if (ee_reactant.isRSite(edge.beg) && ee_reactant.isRSite(edge.end))
            throw Error("one RGroup can't be a neighbor of another");
    }
    // Atoms added by the split are visited too.
    for (int v = ee_reactant.vertexBegin(); v != ee_reactant.vertexEnd(); v = ee_reactant.vertexNext(v))
    {
        if (!ee_reactant.isRSite(v))
            continue;
        int degree = ee_reactant.getVertex(v).degree();
        if (degree > 2)
            throw Error("query atom can't have more than two neighbors");
        if (degree == 2)
            _changeQueryNode(ee_reactant, v);
    }
    // Reached only after all checks and splits went through, so a template that threw is never
    // found as ready.
    if (prepared_templates != nullptr)
        prepared_templates->setReady(_reactant_idx);
    return ee_reactant;
}

void ReactionEnumeratorState::_prepareSearch(_SearchRun& run, Molecule& monomer, bool from_store,
                                             const Molecule* aromatized)
{
    const AromaticityOptions& options = _enum_context.aromaticity_options;
    QueryMolecule& ee_reactant = _prepareTemplate(run);
    run.query = &ee_reactant;

    Molecule& ee_monomer = run.monomer;
    ee_monomer.clear();
    // When an aromatized form is given, only that is cloned and monomer is not read, so the two
    // must describe the same molecule. The search always works on its own clone, since hydrogens
    // are added to it below.
    if (aromatized != nullptr)
        ee_monomer.clone(const_cast<Molecule&>(*aromatized), nullptr, nullptr, 0);
    else
    {
        ee_monomer.clone(monomer, nullptr, nullptr, 0);
        ee_monomer.aromatize(options);
    }
    if (BaseMolecule::hasCoord(ee_monomer))
    {
        // For a molecule from outside the store, as in a fragment search or a single
        // transformation, the bonds marked as ignored are kept out of the rebuild; for one from
        // the store the array stays all zero.
        POOLED_LOCAL(Array<int>, excluded);
        excluded.clear_resize(ee_monomer.edgeEnd());
        excluded.zerofill();
        // A monomer from the store has its marks rebuilt as they stand.
        if (!from_store)
            for (int e = ee_monomer.edgeBegin(); e != ee_monomer.edgeEnd(); e = ee_monomer.edgeNext(e))
                excluded[e] = ee_monomer.cis_trans.isIgnored(e) ? 1 : 0;
        ee_monomer.cis_trans.build(excluded.ptr());
    }

    run.am.reset(new AromaticityMatcher(ee_reactant, ee_monomer, options));
    _am = run.am.get();

    // Hydrogens become atoms so that template hydrogens have something to match. The limit is the
    // largest number any template atom could ask for, which keeps the monomer small.
    ee_monomer.unfoldHydrogens(nullptr, _calcMaxHCnt(ee_reactant), true);

    // Sized only now, because unfolding adds bonds to the monomer. -1 means unmapped on both
    // sides, and _matchEdgeCallback refuses a monomer bond whose entry is 0 or more.
    _bonds_mapping_sub.clear_resize(ee_reactant.edgeEnd());
    _bonds_mapping_sub.fffill();
    _bonds_mapping_super.clear_resize(ee_monomer.edgeEnd());
    _bonds_mapping_super.fffill();
    _fmcache.clear();

    EmbeddingEnumerator& ee = run.ee.create(ee_monomer);
    ee.allow_many_to_one = true;
    ee.cb_embedding = _embeddingCallback;
    ee.cb_match_vertex = _matchVertexCallback;
    ee.cb_match_edge = _matchEdgeCallback;
    ee.cb_vertex_remove = _removeAtomCallback;
    ee.cb_edge_add = _addBondCallback;
    ee.cb_allow_many_to_one = _allowManyToOneCallback;
    // The callbacks are static and find their state only through this pointer, so the state must
    // stay at its address while the search lives.
    ee.userdata = this;
    ee.setSubgraph(ee_reactant);
    ee.processStart();
    _ee = &ee;
}

// The search runs on this state itself. Everything an accepted embedding
// changes is made on a copy that the embedding callback takes once the
// embedding has passed its read-only checks, so each embedding is judged
// against the state as it stood before the search, as if every step ran on
// a copy of its own; the bond mappings stay here, in step with the search.
bool ReactionEnumeratorState::_nextMatchProcess(EmbeddingEnumerator& ee, const QueryMolecule& /*reactant*/,
                                                const Molecule& /*monomer*/)
{
    _ee = &ee;
    ee.userdata = this;
    return ee.processNext();
}

// Registers kept products only when they might fill the limit. With a limit of 1000 and a count of
// 990, five kept products cannot reach it and stay waiting, while ten could; they are then
// registered, and duplicates among them may leave the count below 1000.
bool ReactionEnumeratorState::_productLimitReached()
{
    // Each kept product adds at most one to the count.
    if (deferred_products != nullptr && deferred_products->size() > 0 &&
        _product_count + deferred_products->size() >= max_products)
        deferred_products->resolve(_smiles_array, _product_count);
    return _product_count >= max_products;
}

void ReactionEnumeratorState::_productProcess()
{
    // Nothing is built, registered or delivered from this depth on: with max_depth 2, only depths
    // 0 and 1 give products.
    if (_depth >= max_depth)
        return;

    // A product the receiver holds already changes nothing when handed over
    // or dropped as a duplicate; only its SMILES counts, and that can wait.
    bool may_defer = known_proc != nullptr && deferred_products != nullptr && !keep_duplicates &&
                     !transform_mode && !products_as_monomers;
    POOLED_LOCAL(Molecule, pooled_product);
    // Building straight into the spare molecule means that keeping the product takes no copy.
    // Feeding products back rules this out, since a kept product returns early and would never
    // reach the monomer store.
    Molecule& ready_product = may_defer ? deferred_products->spare() : pooled_product;
    POOLED_LOCAL(Array<int>, ucfrag_mapping);
    if (!_attachFragments(ready_product, ucfrag_mapping))
        return;

    if (!transform_mode)
        _foldHydrogens(ready_product, nullptr, nullptr, &_monomer_mapping);
    // The result does not matter, nor does a failure: a product with an
    // atom the dearomatizer cannot count hydrogens on (an R-site left
    // unattached) is still a product. A timeout is reported by the drive's
    // next poll.
    try
    {
        ready_product.dearomatize(_enum_context.aromaticity_options);
    }
    catch (Exception&)
    {
    }

    if (!keep_duplicates)
    {
        // The product may itself be the uncounted spare. That is no conflict with resolveLike
        // further down, which rearranges only the entries below _count and leaves this molecule
        // where it is.
        if (may_defer && known_proc(ready_product, _product_monomers, _monomer_mapping, userdata))
        {
            deferred_products->keepSpare();
            return;
        }
        // Products kept back come before this one in the SMILES map.
        if (deferred_products != nullptr)
            deferred_products->resolveLike(ready_product, _smiles_array, _product_count);
        // Both a duplicate (0) and a product without a SMILES (-1) end here, before naming,
        // feeding back and delivery.
        if (registerProductSmiles(ready_product, _smiles_array, _product_count) != 1)
            return;
    }

    // Monomers named A and B+C make the product A+(B+C).
    POOLED_LOCAL(Array<char>, product_name);
    for (int k = 0; k < _product_monomers.size(); k++)
    {
        Molecule& monomer = _reaction_monomers.getMonomer(_product_monomers[k]);
        if (monomer.name.size() == 0 || monomer.name[0] == 0)
            continue;
        const char* name = monomer.name.ptr();
        // The length is bounded by the array size, since a name need not end with a zero.
        bool compound = memchr(name, '+', strnlen(name, monomer.name.size())) != nullptr;
        if (compound)
            product_name.push('(');
        for (int c = 0; c < monomer.name.size() && name[c] != 0; c++)
            product_name.push(name[c]);
        if (compound)
            product_name.push(')');
        product_name.push('+');
    }
    // Each named monomer appended a plus sign, so one is left over at the end. If no monomer had a
    // name there is nothing to remove, and the product gets a lone zero, which this same loop
    // later reads as no name.
    if (product_name.size() > 0)
        product_name.pop();
    ready_product.name.copy(product_name);
    ready_product.name.push(0);

    if (products_as_monomers && !transform_mode)
    {
        int tube = _findCurTube();
        // In tube mode a product whose monomers lie in no single tube is
        // delivered but not fed back: untubed, it would combine across tubes.
        if (one_tube || tube != -1)
            for (int r = _reaction.reactantBegin(); r != _reaction.reactantEnd(); r = _reaction.reactantNext(r))
            {
                // Notes the position that the new monomer is about to take, so it must run before
                // addMonomer. With seven monomers in the store the tube gets 7, and the product is
                // then added as number 7.
                if (!one_tube)
                    _tubes_monomers[tube].push(_reaction_monomers.size());
                // One copy is added for each reactant, so the product can stand in for any
                // template. Its depth is one more than that of the product, which lets the depth
                // limits end the feeding back.
                _reaction_monomers.addMonomer(r, ready_product, _depth + 1, tube);
            }
    }

    // Coordinates are worth keeping only when the rule leaves every atom and bond in place;
    // performSingleTransformation asks for a new layout on the same condition.
    if (_is_simple_transform == 0)
        ready_product.clearXyz();

    if (product_proc != nullptr)
        product_proc(ready_product, _product_monomers, _monomer_mapping, userdata);
}

// ---- tubes ----

int ReactionEnumeratorState::_findCurTube()
{
    if (_product_monomers.size() == 0)
        return -1;
    int found = -1;
    for (int t = 0; t < _tubes_monomers.size(); t++)
    {
        const Array<int>& tube = _tubes_monomers[t];
        bool all = true;
        for (int k = 0; k < _product_monomers.size() && all; k++)
            all = tube.find(_product_monomers[k]) != -1;
        if (!all)
            continue;
        // A second tube that fits makes the answer ambiguous, which is reported like no tube at
        // all. With tubes {0, 1} and {1, 2}, the monomers 0 and 1 give tube 0, while monomer 1
        // alone fits both and gives -1.
        if (found != -1)
            return -1;
        found = t;
    }
    return found;
}

bool ReactionEnumeratorState::_isMonomerFromCurTube(int monomer)
{
    const ReactionMonomers& store = _reaction_monomers;
    // Outside one-tube mode a product takes at most one monomer from each reactant's list.
    if (!one_tube)
        for (int k = 0; k < _product_monomers.size(); k++)
            if (store._reactant_indices[_product_monomers[k]] == store._reactant_indices[monomer])
                return false;

    _tube_idx = _findCurTube();
    if (_tube_idx != -1)
        return _tubes_monomers[_tube_idx].find(monomer) != -1;

    // Reached when the monomers so far fix no single tube. With tubes {0, 1} and {1, 2}, monomer 1
    // chosen and monomer 2 offered, the second tube holds both and is accepted. A monomer without
    // a tube, or a run without tubes, passes unconditionally.
    if (store._tube_indices[monomer] != -1 && _tubes_monomers.size() > 0)
    {
        for (int t = 0; t < _tubes_monomers.size(); t++)
        {
            const Array<int>& tube = _tubes_monomers[t];
            bool all = tube.find(monomer) != -1;
            for (int k = 0; k < _product_monomers.size() && all; k++)
                all = tube.find(_product_monomers[k]) != -1;
            if (all)
            {
                _tube_idx = t;
                return true;
            }
        }
        return false;
    }
    return true;
}

// ---- templates ----

int ReactionEnumeratorState::_calcMaxHCnt(QueryMolecule& reactant)
{
    int max_count = 0;
    for (int v = reactant.vertexBegin(); v != reactant.vertexEnd(); v = reactant.vertexNext(v))
    {
        const Vertex& vertex = reactant.getVertex(v);
        int count = 0;
        // Counts neighbours that could be hydrogen, not just those that must be, so the limit is
        // never too low for a query atom that allows hydrogen among others.
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
            if (reactant.possibleAtomNumber(vertex.neiVertex(j), ELEM_H))
                count++;
        if (count > max_count)
            max_count = count;
    }
    return max_count;
}

// An R-site with two neighbours becomes two R-sites of one neighbour each.
void ReactionEnumeratorState::_changeQueryNode(QueryMolecule& reactant, int rsite)
{
    POOLED_LOCAL(QueryMolecule, changed);
    changed.clone_KeepIndices(reactant, 0);

    // The neighbours are listed first because flipBond changes the adjacency that the loop would
    // otherwise be walking.
    POOLED_LOCAL(Array<int>, neighbours);
    const Vertex& vertex = changed.getVertex(rsite);
    for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        neighbours.push(vertex.neiVertex(j));

    // The R-site keeps its first neighbour, and each further one gets a clone with the same
    // constraints, hence the same R-group. For R-site 5 with neighbours 2 and 4 and new atom 6,
    // bond 5-2 stays and the bond to 4 moves to 6. _checkFragment later finds the group twice and
    // requires both ends to be joined.
    for (int k = 1; k < neighbours.size(); k++)
    {
        int added = changed.addAtom(changed.getAtom(rsite).clone());
        changed.setRSiteAttachmentOrder(added, neighbours[k], 0);
        changed.flipBond(neighbours[k], rsite, added);
    }
    reactant.clear();
    // Old atoms keep their numbers, since the mapping numbers of the reactant are looked up by
    // atom number.
    reactant.clone_KeepIndices(changed, 0);
}

// ---- single transformation ----

bool ReactionEnumeratorState::performSingleTransformation(Molecule& molecule, Array<int>& mapping,
                                                          Array<int>& forbidden_atoms, Array<int>& kept_hydrogens,
                                                          bool& need_layout)
{
    transform_mode = true;
    _is_simple_transform = _checkForSimplicity() ? 1 : 0;

    // The array is read by monomer atom number, so it must cover the molecule exactly as it stands
    // before hydrogens are unfolded.
    if (forbidden_atoms.size() != molecule.vertexEnd())
        throw Error("forbidden atoms array size is incorrect");

    _monomer_forbidden_atoms.copy(forbidden_atoms);
    _kept_hydrogens.copy(kept_hydrogens);
    _monomer_mapping.copy(mapping);

    if (!_startEmbeddingEnumerator(molecule))
    {
        // Without a match the molecule itself is tidied: its plain hydrogens are folded except
        // those forbidden or kept. The forbidden and kept arrays and need_layout stay as the
        // caller passed them.
        _foldHydrogens(molecule, &forbidden_atoms, &_kept_hydrogens, &_monomer_mapping);
        // The caller's mapping must not name the hydrogens just removed.
        mapping.copy(_monomer_mapping);
        return false;
    }

    // The embedding callback has copied both lists from its branch into this state, so they
    // describe the product and not the input molecule. The product itself goes out through
    // product_proc.
    kept_hydrogens.copy(_kept_hydrogens);
    forbidden_atoms.copy(_product_forbidden_atoms);
    need_layout = (_is_simple_transform == 0);
    return true;
}

// Removes plain explicit hydrogens: not forbidden, not kept, isotope none,
// bonded, not one of a hydrogen molecule and not the fourth atom of a
// stereocentre whose pyramid has only three.
void ReactionEnumeratorState::_foldHydrogens(BaseMolecule& molecule, Array<int>* forbidden, Array<int>* kept,
                                             Array<int>* mapping)
{
    POOLED_LOCAL(Array<int>, hydrogens);
    for (int a = molecule.vertexBegin(); a != molecule.vertexEnd(); a = molecule.vertexNext(a))
    {
        // Atoms beyond the end of the array count as not forbidden.
        if (forbidden != nullptr && a < forbidden->size() && (*forbidden)[a] != 0)
            continue;
        if (kept != nullptr && kept->find(a) != -1)
            continue;
        if (molecule.getAtomNumber(a) != ELEM_H)
            continue;
        int isotope = molecule.getAtomIsotope(a);
        if (isotope != 0 && isotope != -1)
            continue;
        const Vertex& vertex = molecule.getVertex(a);
        if (vertex.degree() == 0)
            continue;
        if (vertex.degree() == 1)
        {
            int n = vertex.neiVertex(vertex.neiBegin());
            if (molecule.getAtomNumber(n) == ELEM_H && molecule.getAtomIsotope(n) == 0)
                continue;
            if (molecule.stereocenters.exists(n) && molecule.stereocenters.getPyramid(n)[3] == -1)
                continue;
        }
        hydrogens.push(a);
    }
    // Removed in one go after the walk, as removing atoms during it would change what is being
    // iterated.
    molecule.removeAtoms(hydrogens);

    if (mapping != nullptr)
        for (int k = 0; k < hydrogens.size(); k++)
        {
            // The mapping holds atom numbers as values, so it is searched by value: with 7
            // removed, the mapping 4, 7, 2 becomes 4, -1, 2.
            int at = mapping->find(hydrogens[k]);
            if (at != -1)
                (*mapping)[at] = -1;
        }
}

// The rule keeps all atoms, bonds and stereo: one reactant and one product of
// the same size, every reactant atom numbered into the product, every bond
// kept, cis-trans and stereocentres mapped alike.
bool ReactionEnumeratorState::_checkForSimplicity()
{
    // The answer only governs coordinates: a simple rule keeps those of the product and asks for
    // no new layout.
    if (_reaction.reactantsCount() != 1 || _reaction.productsCount() != 1)
        return false;
    int r = _reaction.reactantBegin();
    int p = _reaction.productBegin();
    QueryMolecule& reactant = _reaction.getQueryMolecule(r);
    QueryMolecule& product = _reaction.getQueryMolecule(p);
    if (reactant.vertexCount() != product.vertexCount() || reactant.edgeCount() != product.edgeCount())
        return false;

    Array<int>& reactant_aam = _reaction.getAAMArray(r);
    Array<int>& product_aam = _reaction.getAAMArray(p);
    POOLED_LOCAL(Array<int>, mapping);
    mapping.clear_resize(reactant.vertexEnd());
    mapping.fffill();
    for (int v = reactant.vertexBegin(); v != reactant.vertexEnd(); v = reactant.vertexNext(v))
    {
        int number = v < reactant_aam.size() ? reactant_aam[v] : 0;
        // An atom without a number has no known counterpart, so the rule cannot count as simple.
        if (number == 0)
            return false;
        int image = product_aam.find(number);
        if (image == -1 || !product.hasVertex(image))
            return false;
        mapping[v] = image;
    }
    // Only the presence of the bond is tested, so its order may change. As the bond counts are
    // equal, finding every reactant bond in the product also rules out extra product bonds,
    // provided that no mapping number is repeated.
    for (int e = reactant.edgeBegin(); e != reactant.edgeEnd(); e = reactant.edgeNext(e))
    {
        const Edge& edge = reactant.getEdge(e);
        if (product.findEdgeIndex(mapping[edge.beg], mapping[edge.end]) == -1)
            return false;
    }
    // Template bonds that are not stereo bonds are passed over; for the others the mapped parity
    // must come out positive.
    for (int e = reactant.edgeBegin(); e != reactant.edgeEnd(); e = reactant.edgeNext(e))
        if (MoleculeCisTrans::isGeomStereoBond(reactant, e, nullptr, false) &&
            MoleculeCisTrans::getMappingParitySign(reactant, product, e, mapping.ptr()) <= 0)
            return false;
    return MoleculeStereocenters::checkSub(reactant.stereocenters, product.stereocenters, mapping.ptr(), false);
}

} // namespace tarvic
