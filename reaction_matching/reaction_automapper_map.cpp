// Atom-to-atom mapping: the driver, the working copy of one molecule per
// connected component with the write-back of its numbers, the per-product
// search over reactant orders, and the passes that number fragments met
// twice.
#include <memory>

#include "base/cancellation_handler.h"
#include "base/profiling.h"
#include "base/reusable_variables_pool.h"
#include "molecule/base_molecule.h"
#include "reaction/base_reaction.h"
#include "reaction_matching/reaction_automapper.h"
#include "reaction_matching/reaction_map_matching_data.h"
#include "reaction_matching/rsubstructure_mcs.h"

namespace tarvic
{

namespace
{

// The order of reactants a trial visits may not exceed this many entries.
const int MAX_PERMUTATIONS = 5000;

// Reactants with fewer heavy atoms take no part in the orders.
const int LARGE_REACTANT_ATOMS = 3;

// Anything that is not hydrogen counts, so explicit hydrogens cannot lift a reactant over
// LARGE_REACTANT_ATOMS: ethanol drawn with all its hydrogens still counts 3, methanol 2.
int heavyAtoms(BaseMolecule& mol)
{
    int count = 0;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        if (mol.getAtomNumber(v) != 1)
            count++;
    return count;
}

} // namespace

// ---- used numbers ----

ReactionAutomapper::_UsedNumbers::_UsedNumbers() : new_numbers(0), _top(0)
{
}

// Called by _initMappings once the reactants of the working copy carry their search numbers; the
// top it sets bounds what mark and isUsed accept from then on.
void ReactionAutomapper::_UsedNumbers::reset(int top)
{
    _marked.clear();
    _top = top;
    new_numbers = 0;
}

// Leaves new_numbers alone as well as the top; _handleWithProduct zeroes that count itself when a
// trial starts.
void ReactionAutomapper::_UsedNumbers::clearMarks()
{
    _marked.clear();
}

bool ReactionAutomapper::_UsedNumbers::isUsed(int number) const
{
    // The range test makes 0, the value of an unmapped atom, count as unused, so callers can pass
    // an atom's number without checking it first.
    return number >= 1 && number <= _top && _marked.find(number);
}

bool ReactionAutomapper::_UsedNumbers::mark(int number)
{
    // An out-of-range number gets the same answer as a repeated one, so a caller that counts
    // successes does not count it.
    if (number < 1 || number > _top)
        return false;
    // find_or_insert reports whether the number was already there, hence the negation.
    return !_marked.find_or_insert(number);
}

bool ReactionAutomapper::_UsedNumbers::allUsed() const
{
    // Comparing sizes is enough because mark admits nothing outside 1 to the top and a set holds
    // no duplicates. Gaps count as unused: when the reactants carry just 1, 2 and 9, the top is 9
    // and three marks do not satisfy the test.
    return _marked.size() == _top;
}

int ReactionAutomapper::_UsedNumbers::top() const
{
    return _top;
}

// ---- driver ----

void ReactionAutomapper::automap(int mode)
{
    // Tested before anything is touched, so an unknown mode leaves both the reaction and the
    // mapper as they were.
    if (mode != MODE_DISCARD && mode != MODE_KEEP && mode != MODE_ALTER)
        throw Error("unknown mapping mode: %d", mode);
    _mappingMode = mode;

    POOLED_LOCAL(ObjArray<Array<int>>, mol_mappings);
    POOLED_LOCAL(Array<int>, react_mapping);

    // Taken anew for each mapping, because the session may have another handler by the next call.
    _cancellation = tarvic::getCancellationHandler();

    // Has to precede the copy: _createMoleculeCopy takes over the bond marks as they stand, so
    // marks corrected later would not reach the searches. Discard mode skips this, since its old
    // numbers say nothing about the result.
    if (mode == MODE_KEEP || mode == MODE_ALTER)
        _checkAtomMapping(true, false, false);

    // The three steps depend on each other through the two tables: the copy fills them, the search
    // numbers the copy, and the write-back uses them to find the source atom behind each copied
    // one.
    _createReactionCopy(react_mapping, mol_mappings);
    _createReactionMap();
    _setupReactionInvMap(react_mapping, mol_mappings);

    // Both passes read the numbers of the source reaction and look for atoms still at 0, so they
    // must come after the write-back.
    _considerDissociation();
    _considerDimerization();

    // Runs last so that it also judges the numbers the two passes have added.
    _checkAtomMapping(false, true, false);
}

// ---- working copy ----

void ReactionAutomapper::_createReactionCopy(Array<int>& react_mapping, ObjArray<Array<int>>& mol_mappings)
{
    BaseReaction& source = _sourceReaction;
    _workingCopy.reset(source.neu());
    react_mapping.clear();
    mol_mappings.clear();

    for (int r = source.reactantBegin(); r != source.reactantEnd(); r = source.reactantNext(r))
        _createMoleculeCopy(r, true, react_mapping, mol_mappings);
    for (int p = source.productBegin(); p != source.productEnd(); p = source.productNext(p))
        _createMoleculeCopy(p, false, react_mapping, mol_mappings);

    // Done on the copy, so the bonds of the source reaction keep the form the caller gave them.
    _workingCopy->aromatize(aromaticity_options);
}

// Splits one source molecule into its connected components and adds each as a molecule of its own,
// so that the search can order and match them separately. For copy molecule w, react_mapping[w] is
// the source molecule and mol_mappings[w][a] the source atom of copy atom a. A source molecule 0
// with two components gives two entries w, both with react_mapping[w] equal to 0.
void ReactionAutomapper::_createMoleculeCopy(int mol_idx, bool reactant, Array<int>& react_mapping,
                                             ObjArray<Array<int>>& mol_mappings)
{
    BaseReaction& source = _sourceReaction;
    BaseReaction& copy = _workingCopy.ref();
    BaseMolecule& mol = source.getBaseMolecule(mol_idx);

    int components = mol.countComponents();
    POOLED_LOCAL(Array<int>, decomposition);
    decomposition.copy(mol.getDecomposition());
    POOLED_LOCAL(Array<int>, vertices_to_clone);
    POOLED_LOCAL(Array<int>, vertices_map);

    for (int k = 0; k < components; k++)
    {
        vertices_to_clone.clear();
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            if (decomposition[v] == k)
                vertices_to_clone.push(v);

        int w = reactant ? copy.addReactant() : copy.addProduct();
        // The tables are indexed by the copy's molecule index, so they grow until w fits; -1 stays
        // in any index that was skipped.
        while (react_mapping.size() <= w)
            react_mapping.push(-1);
        while (mol_mappings.size() <= w)
            mol_mappings.push();
        react_mapping[w] = mol_idx;

        BaseMolecule& part = copy.getBaseMolecule(w);
        part.makeSubmolecule(mol, vertices_to_clone, &vertices_map, 0);
        Array<int>& back = mol_mappings[w];
        // The size has to be set here, because _makeInvertMap fills and writes the array without
        // resizing it.
        back.clear_resize(part.vertexEnd());
        _makeInvertMap(vertices_map, back);

        Array<int>& numbers = copy.getAAMArray(w);
        Array<int>& inversion = copy.getInversionArray(w);
        numbers.clear_resize(part.vertexEnd());
        numbers.zerofill();
        inversion.clear_resize(part.vertexEnd());
        inversion.zerofill();
        for (int a = part.vertexBegin(); a != part.vertexEnd(); a = part.vertexNext(a))
        {
            int s = back[a];
            // A copied atom without a source atom would make the reads below use -1 as an index
            // and would leave the write-back without a target.
            if (s < 0)
                throw Error("internal error: invalid clone for disconnected component");
            numbers[a] = source.getAAM(mol_idx, s);
            inversion[a] = source.getInversion(mol_idx, s);
        }

        Array<int>& marks = copy.getReactingCenterArray(w);
        marks.clear_resize(part.edgeEnd());
        marks.zerofill();
        for (int b = part.edgeBegin(); b != part.edgeEnd(); b = part.edgeNext(b))
        {
            const Edge& edge = part.getEdge(b);
            int sx = back[edge.beg];
            int sy = back[edge.end];
            // Bond indexes of the part need not equal those of the source, so the source bond is
            // looked up through its two end atoms.
            int sb = sx < 0 || sy < 0 ? -1 : mol.findEdgeIndex(sx, sy);
            if (sb < 0)
                throw Error("internal error: invalid clone for disconnected component");
            marks[b] = source.getReactingCenter(mol_idx, sb);
        }
    }
}

// Turns an old-to-new table into a new-to-old one. fffill sets every byte to 0xFF, which reads as
// -1 in an int, so entries that nothing maps to stay -1. With map = {-1, 0, 1} and room for two
// entries the result is {1, 2}. The caller must have sized inverse to cover every value in map.
void ReactionAutomapper::_makeInvertMap(const Array<int>& map, Array<int>& inverse)
{
    inverse.fffill();
    for (int i = 0; i < map.size(); i++)
        if (map[i] != -1)
            inverse[map[i]] = i;
}

// Gives every reactant atom of the working copy a nonzero number, which the search then hands to
// product atoms. _createReactionMap has to pair atoms by their old numbers first, as these are
// overwritten here for the products and, outside keep mode, for the reactants too.
void ReactionAutomapper::_initMappings(BaseReaction& reaction)
{
    if (_mappingMode == MODE_DISCARD || _mappingMode == MODE_ALTER)
    {
        // Numbers run on across reactants, so none occurs twice: reactants with 3 and 2 atoms get
        // 1 to 3 and 4 to 5, and the top becomes 5.
        int counter = 0;
        for (int r = reaction.reactantBegin(); r != reaction.reactantEnd(); r = reaction.reactantNext(r))
        {
            Array<int>& numbers = reaction.getAAMArray(r);
            for (int i = 0; i < numbers.size(); i++)
                numbers[i] = ++counter;
        }
        _usedNumbers.reset(counter);
    }
    else if (_mappingMode == MODE_KEEP)
    {
        // Unnumbered reactant atoms take the smallest positive numbers no
        // reactant atom carries, in working-copy order.
        POOLED_LOCAL(RedBlackSet<int>, numbers_taken);
        // With reactant numbers 2, 0, 5, 0 the largest is 5 and the two unnumbered atoms receive 1
        // and 3. The zeros also enter numbers_taken, which does no harm because candidates start
        // at 1.
        int top = 0;
        for (int r = reaction.reactantBegin(); r != reaction.reactantEnd(); r = reaction.reactantNext(r))
        {
            Array<int>& numbers = reaction.getAAMArray(r);
            for (int i = 0; i < numbers.size(); i++)
            {
                numbers_taken.find_or_insert(numbers[i]);
                if (numbers[i] > top)
                    top = numbers[i];
            }
        }
        int candidate = 0;
        for (int r = reaction.reactantBegin(); r != reaction.reactantEnd(); r = reaction.reactantNext(r))
        {
            Array<int>& numbers = reaction.getAAMArray(r);
            for (int i = 0; i < numbers.size(); i++)
                if (numbers[i] == 0)
                {
                    do
                        candidate++;
                    while (numbers_taken.find_or_insert(candidate));
                    numbers[i] = candidate;
                }
        }
        // Either value can be the larger. For 2, 0, 5, 0 it is the existing 5; for 1, 0, 0 the
        // candidates reach 3. A top that is too low would make mark refuse valid numbers.
        _usedNumbers.reset(top > candidate ? top : candidate);
    }

    // Products start from 0 in keep mode too. Their original numbers are not lost, because they
    // remain in the source, where the write-back leaves nonzero entries alone.
    for (int p = reaction.productBegin(); p != reaction.productEnd(); p = reaction.productNext(p))
        reaction.getAAMArray(p).zerofill();
}

// Carries the search result back to the source. Products go first, because a reactant atom may
// keep its working number only if a product atom has it; the rest, which _initMappings numbered
// merely for the search, fall back to 0.
void ReactionAutomapper::_setupReactionInvMap(Array<int>& react_mapping, ObjArray<Array<int>>& mol_mappings)
{
    BaseReaction& copy = _workingCopy.ref();
    BaseReaction& source = _sourceReaction;
    bool keep = _mappingMode == MODE_KEEP;

    // In keep mode a number the search found may go unwritten because the product atom already has
    // its own. The marks are therefore rebuilt from what is really written. If a product atom
    // holds 7 and the search found 3, 7 stays, 3 is not marked, and a reactant atom that got 3 for
    // the search ends at 0. Other modes use the marks _createReactionMap leaves.
    if (keep)
        _usedNumbers.clearMarks();

    for (int w = copy.productBegin(); w != copy.productEnd(); w = copy.productNext(w))
    {
        int s = react_mapping[w];
        Array<int>& numbers = copy.getAAMArray(w);
        Array<int>& target = source.getAAMArray(s);
        for (int i = 0; i < numbers.size(); i++)
        {
            int a = mol_mappings[w][i];
            if (a < 0)
                continue;
            if (!keep)
                target[a] = numbers[i];
            else if (target[a] == 0)
            {
                target[a] = numbers[i];
                _usedNumbers.mark(numbers[i]);
            }
        }
    }

    for (int w = copy.reactantBegin(); w != copy.reactantEnd(); w = copy.reactantNext(w))
    {
        int s = react_mapping[w];
        Array<int>& numbers = copy.getAAMArray(w);
        Array<int>& target = source.getAAMArray(s);
        for (int i = 0; i < numbers.size(); i++)
        {
            int a = mol_mappings[w][i];
            if (a < 0)
                continue;
            int n = _usedNumbers.isUsed(numbers[i]) ? numbers[i] : 0;
            if (!keep || target[a] == 0)
                target[a] = n;
        }
    }
}

void ReactionAutomapper::_setupReactionMap(Array<int>& react_mapping, ObjArray<Array<int>>& mol_mappings)
{
    // The same write-back as _setupReactionInvMap over correspondences kept
    // by source molecule and source atom.
    BaseReaction& copy = _workingCopy.ref();
    BaseReaction& source = _sourceReaction;
    bool keep = _mappingMode == MODE_KEEP;

    if (keep)
        _usedNumbers.clearMarks();

    for (int side = 0; side < 2; side++)
    {
        int mask = side == 0 ? PRODUCT : REACTANT;
        for (int s = source.sideBegin(mask); s != source.sideEnd(); s = source.sideNext(mask, s))
        {
            if (s >= react_mapping.size() || s >= mol_mappings.size())
                continue;
            int w = react_mapping[s];
            Array<int>& target = source.getAAMArray(s);
            for (int i = 0; i < target.size() && i < mol_mappings[s].size(); i++)
            {
                int a = mol_mappings[s][i];
                if (a == -1)
                    continue;
                int n = copy.getAAM(w, a);
                if (side == 0)
                {
                    if (!keep)
                        target[i] = n;
                    else if (target[i] == 0)
                    {
                        target[i] = n;
                        _usedNumbers.mark(n);
                    }
                }
                else if (!keep || target[i] == 0)
                    target[i] = _usedNumbers.isUsed(n) ? n : 0;
            }
        }
    }
}

void ReactionAutomapper::_cleanReactants(BaseReaction& reaction) const
{
    POOLED_LOCAL(Array<int>, vertices_to_remove);
    for (int r = reaction.reactantBegin(); r != reaction.reactantEnd(); r = reaction.reactantNext(r))
    {
        BaseMolecule& mol = reaction.getBaseMolecule(r);
        vertices_to_remove.clear();
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            if (_usedNumbers.isUsed(reaction.getAAM(r, v)))
                vertices_to_remove.push(v);
        mol.removeAtoms(vertices_to_remove);
    }
}

// ---- map search ----

void ReactionAutomapper::_createReactionMap()
{
    // Handles the products one after another. For each it tries the reactant orders on a fresh
    // clone, keeps the best numbers in the working copy, and then rebuilds the used marks from the
    // mappings kept so far.
    BaseReaction& copy = _workingCopy.ref();

    // Pairs the atoms by the numbers the reaction had on entry.
    ReactionMapMatchingData data(copy);
    // Must run before _initMappings, which overwrites the numbers this pairing is built from.
    data.createAtomMatchingData();

    _initMappings(copy);

    AutoPtr<BaseReaction> trial(copy.neu());
    POOLED_LOCAL(ObjArray<Array<int>>, reactant_permutations);
    _createPermutations(copy, reactant_permutations);
    POOLED_LOCAL(Array<int>, product_mapping_tmp);

    for (int p = copy.productBegin(); p != copy.productEnd(); p = copy.productNext(p))
    {
        product_mapping_tmp.clear_resize(copy.getAAMArray(p).size());
        product_mapping_tmp.zerofill();
        _bestMappedCount = 0;
        _bestNewNumbers = 0;
        _bestFruitless = 0;

        for (int k = 0; k < reactant_permutations.size(); k++)
        {
            // A trial removes atoms from its reactants and its product, so every order needs a new
            // clone. Molecule and atom indexes are used for the clone and the working copy alike.
            trial->clone(copy, nullptr, nullptr, nullptr);
            profilingAddCount("automapper: trials", 1);
            int fruitless = _handleWithProduct(reactant_permutations[k], product_mapping_tmp, trial.ref(), p, data);
            if (_chooseBestMapping(copy, product_mapping_tmp, p, fruitless))
                break;
            // Polled after the trial has been judged, so what a cancelled search still found can
            // be kept. The break leaves only the trials of this product; the products after it
            // still get one trial each.
            if (_cancellation != nullptr && _cancellation->isCancelled())
                break;
        }
        profilingAddCount("automapper: products", 1);

        // Trials also mark numbers of mappings that were not kept. Clearing and marking again from
        // the products up to p leaves just the numbers the working copy really holds.
        _usedNumbers.clearMarks();
        for (int q = copy.productBegin(); q != copy.productEnd(); q = copy.productNext(q))
        {
            Array<int>& numbers = copy.getAAMArray(q);
            for (int i = 0; i < numbers.size(); i++)
                if (numbers[i] > 0)
                    _usedNumbers.mark(numbers[i]);
            if (q == p)
                break;
        }
    }
}

// Lists the reactant orders to try. Only large reactants are permuted, which keeps the factorial
// growth down: three large and one small reactant give 6 orders, doubled to 12, of which the first
// six end with the small one and the last six begin with it.
void ReactionAutomapper::_createPermutations(BaseReaction& reaction, ObjArray<Array<int>>& permutations)
{
    POOLED_LOCAL(Array<int>, reactant_indexes);
    POOLED_LOCAL(Array<int>, reactant_small);
    for (int r = reaction.reactantBegin(); r != reaction.reactantEnd(); r = reaction.reactantNext(r))
    {
        if (heavyAtoms(reaction.getBaseMolecule(r)) >= LARGE_REACTANT_ATOMS)
            reactant_indexes.push(r);
        else
            reactant_small.push(r);
    }

    _permutation(reactant_indexes, permutations);
    if (reactant_small.size() == 0)
        return;

    // Small reactants go together, at the end of one half of the orders and
    // in front of the other; the orders are doubled while few.
    int n = permutations.size();
    int half;
    // Near the limit the list is divided instead of doubled. Six large reactants have 720 orders,
    // which become 1440; seven have 5040, so _permutation cuts the list and one half of it gets
    // the small reactants at the end, the other in front.
    if (2 * n >= MAX_PERMUTATIONS)
        half = n / 2;
    else
    {
        for (int k = 0; k < n; k++)
        {
            Array<int>& duplicate = permutations.push();
            duplicate.copy(permutations[k]);
        }
        half = n;
    }

    POOLED_LOCAL(Array<int>, order);
    for (int k = 0; k < permutations.size(); k++)
    {
        Array<int>& current = permutations[k];
        if (k < half)
            current.concat(reactant_small);
        else
        {
            order.copy(reactant_small);
            order.concat(current);
            current.copy(order);
        }
    }
}

// Works on the positions 1 to m instead of the reactant indexes and translates them when an order
// is stored. An empty input still yields one empty order, so _createPermutations has something to
// attach small reactants to.
void ReactionAutomapper::_permutation(const Array<int>& indexes, ObjArray<Array<int>>& permutations)
{
    permutations.clear();
    int m = indexes.size();
    POOLED_LOCAL(Array<int>, per);
    per.clear_resize(m);
    for (int i = 0; i < m; i++)
        per[i] = i + 1;

    // Lexicographic orders of positions, from the pool order on.
    while (permutations.size() <= MAX_PERMUTATIONS)
    {
        Array<int>& order = permutations.push();
        order.clear_resize(m);
        for (int i = 0; i < m; i++)
            order[i] = indexes[per[i] - 1];

        // Step to the next order: find the last position whose successor is larger, swap it with
        // the last larger entry behind it, then reverse the tail. From 1 3 2, i is 0 and j is 2;
        // the swap gives 2 3 1 and the reversal 2 1 3.
        int i = m - 2;
        while (i >= 0 && per[i] >= per[i + 1])
            i--;
        // The positions descend throughout, so this was the last order.
        if (i < 0)
            break;
        int j = m - 1;
        // Needs no lower bound, because per[i + 1] is known to be larger than per[i].
        while (per[j] <= per[i])
            j--;
        int swap = per[i];
        per[i] = per[j];
        per[j] = swap;
        for (int a = i + 1, b = m - 1; a < b; a++, b--)
        {
            swap = per[a];
            per[a] = per[b];
            per[b] = swap;
        }
    }
}

// One greedy trial: each reactant in turn claims the product atoms it matches, and claimed atoms
// leave the product, so later reactants compete for the rest. Passes over the order repeat until
// one takes no new number. The result counts the searches that mapped nothing plus the reactants
// not reached when the product ran out.
int ReactionAutomapper::_handleWithProduct(const Array<int>& reactant_order, Array<int>& product_mapping,
                                           BaseReaction& reaction, int product, ReactionMapMatchingData& data)
{
    BaseReaction& copy = _workingCopy.ref();
    BaseMolecule& pm = reaction.getBaseMolecule(product);

    POOLED_LOCAL(Array<int>, vertices_to_remove);
    for (int v = pm.vertexBegin(); v != pm.vertexEnd(); v = pm.vertexNext(v))
        if (pm.getAtomNumber(v) == 1)
            vertices_to_remove.push(v);
    // Explicit hydrogens of the product take no part in the matching and therefore keep 0 in
    // product_mapping.
    pm.removeAtoms(vertices_to_remove);

    product_mapping.zerofill();
    _usedNumbers.new_numbers = 0;
    int fruitless = 0;
    // The count of new numbers starts at 0, so -1 guarantees a first pass.
    int previous = -1;

    POOLED_LOCAL(Array<int>, rsub_map_in);
    POOLED_LOCAL(Array<int>, rsub_map_out);
    POOLED_LOCAL(Array<int>, matching_map);
    bool seeding = _mappingMode == MODE_KEEP || _mappingMode == MODE_ALTER;

    while (previous != _usedNumbers.new_numbers)
    {
        previous = _usedNumbers.new_numbers;
        for (int k = 0; k < reactant_order.size(); k++)
        {
            int r = reactant_order[k];
            BaseMolecule& rm = reaction.getBaseMolecule(r);

            // Seeds: per reactant atom the product atom an existing number
            // ties it to, the first partner only.
            rsub_map_in.clear_resize(rm.vertexEnd());
            rsub_map_in.fffill();
            bool seeded = false;
            if (seeding)
                for (int a = pm.vertexBegin(); a != pm.vertexEnd(); a = pm.vertexNext(a))
                {
                    data.getAtomMap(product, r, a, &matching_map);
                    if (matching_map.size() > 0 && matching_map[0] < rsub_map_in.size())
                    {
                        rsub_map_in[matching_map[0]] = a;
                        seeded = true;
                    }
                }
            // Without a single seed the search receives an empty map instead of one filled with
            // -1.
            if (!seeded)
                rsub_map_in.clear();

            RSubstructureMcs search(reaction, r, product, *this);
            // The common-subgraph search is the fallback, tried only when the substructure search
            // fails; both write their result to the same map.
            if (!search.searchSubstructureReact(copy.getBaseMolecule(r), &rsub_map_in, &rsub_map_out))
                search.searchMaxCommonSubReact(&rsub_map_in, &rsub_map_out);

            // searchSubstructureReact may have rebuilt the reactant.
            BaseMolecule& reactant = reaction.getBaseMolecule(r);
            int mapped = 0;
            for (int i = 0; i < rsub_map_out.size(); i++)
            {
                // The output map is indexed by reactant atom and holds the product atom, the same
                // direction as the seeds.
                int q = rsub_map_out[i];
                if (q < 0 || !pm.hasVertex(q))
                    continue;
                int n = reaction.getAAM(r, i);
                product_mapping[q] = n;
                // A number that is already marked, for instance by an earlier product, is still
                // given to the atom but does not count as new. This keeps the outer loop finite,
                // since the supply of unmarked numbers is limited.
                if (_usedNumbers.mark(n))
                    _usedNumbers.new_numbers++;
                // product_mapping stays indexed by the original atoms, so the method relies on the
                // remaining atoms keeping their indexes when others are removed.
                pm.removeAtom(q);
                mapped++;
            }
            if (mapped == 0)
                fruitless++;

            if (pm.vertexCount() == 0)
            {
                // Reactants that were not needed raise the score, which favours orders that cover
                // the product with few of them. In an order of four whose second reactant (k = 1)
                // empties the product, 4 - 1 - 1 = 2 are added.
                fruitless += reactant_order.size() - k - 1;
                break;
            }
            // Atoms whose number is used leave the reactant, so the next pass can match only what
            // is left of it. As this follows the search, a reactant is still whole at its first
            // visit, even if an earlier product used its atoms.
            vertices_to_remove.clear();
            for (int v = reactant.vertexBegin(); v != reactant.vertexEnd(); v = reactant.vertexNext(v))
                if (_usedNumbers.isUsed(reaction.getAAM(r, v)))
                    vertices_to_remove.push(v);
            reactant.removeAtoms(vertices_to_remove);
        }
    }
    return fruitless;
}

// Compares a trial with the best so far: more mapped atoms win, then more fruitless reactants,
// then more new numbers. With 8 atoms mapped by both, a trial with 1 fruitless reactant beats one
// with 0, but 9 mapped atoms beat either. A full tie keeps the earlier trial.
bool ReactionAutomapper::_chooseBestMapping(BaseReaction& reaction, Array<int>& product_mapping, int product,
                                            int fruitless)
{
    int mapped = 0;
    for (int i = 0; i < product_mapping.size(); i++)
        if (product_mapping[i] > 0)
            mapped++;

    int new_numbers = _usedNumbers.new_numbers;
    bool better = mapped > _bestMappedCount || (mapped == _bestMappedCount && fruitless > _bestFruitless) ||
                  (mapped == _bestMappedCount && fruitless == _bestFruitless && new_numbers > _bestNewNumbers);
    if (better)
    {
        _bestMappedCount = mapped;
        _bestNewNumbers = new_numbers;
        _bestFruitless = fruitless;
        reaction.getAAMArray(product).copy(product_mapping);
    }

    // Every reactant number is taken: no later trial can add one.
    if (_usedNumbers.allUsed())
    {
        reaction.getAAMArray(product).copy(product_mapping);
        return true;
    }
    return false;
}

// ---- passes ----

void ReactionAutomapper::_considerDissociation()
{
    // Handles molecules of both sides in which a numbered fragment occurs again without numbers.
    // The numbered part serves as the pattern, and each further occurrence receives the same
    // numbers, so one number may then stand on several atoms of a molecule.
    BaseReaction& source = _sourceReaction;
    POOLED_LOCAL(Array<int>, vertices_to_remove);
    POOLED_LOCAL(Array<int>, map);

    for (int i = source.begin(); i != source.end(); i = source.next(i))
    {
        BaseMolecule& mol = source.getBaseMolecule(i);
        Array<int>& numbers = source.getAAMArray(i);
        int unmapped = 0, mapped = 0;
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        {
            if (numbers[v] == 0)
                unmapped++;
            else
                mapped++;
        }
        // The numbered part must have at least 4 atoms and must not outnumber the rest, or no full
        // copy of it could fit there. 4 numbered and 8 unnumbered atoms qualify; 5 and 4 do not,
        // nor do 3 and 9.
        if (mapped > unmapped || mapped <= 3)
            continue;

        std::unique_ptr<BaseMolecule> mapped_part(mol.neu());
        // Kept indexes let one atom index serve the molecule, the fragment and the numbers array
        // alike. Aromaticity is perceived before atoms are removed, because a ring that has been
        // cut open would no longer be recognised.
        mapped_part->clone_KeepIndices(mol, 0);
        mapped_part->aromatize(aromaticity_options);
        vertices_to_remove.clear();
        for (int v = mapped_part->vertexBegin(); v != mapped_part->vertexEnd(); v = mapped_part->vertexNext(v))
            if (numbers[v] == 0)
                vertices_to_remove.push(v);
        mapped_part->removeAtoms(vertices_to_remove);
        if (mapped_part->vertexCount() == 0)
            continue;

        // One round numbers one copy of the pattern. With 4 numbered and 8 unnumbered heavy atoms,
        // the first round can leave 4 unnumbered, which still allows a second; then 0 remain and
        // the loop ends. mapped keeps its initial value, as it is the size of the pattern.
        while (unmapped >= mapped)
        {
            std::unique_ptr<BaseMolecule> unmapped_part(mol.neu());
            unmapped_part->clone_KeepIndices(mol, 0);
            unmapped_part->aromatize(aromaticity_options);
            vertices_to_remove.clear();
            for (int v = unmapped_part->vertexBegin(); v != unmapped_part->vertexEnd(); v = unmapped_part->vertexNext(v))
                if (numbers[v] > 0 || unmapped_part->getAtomNumber(v) == 1)
                    vertices_to_remove.push(v);
            unmapped_part->removeAtoms(vertices_to_remove);
            if (unmapped_part->vertexCount() == 0)
                break;

            RSubstructureMcs search(source, *mapped_part, *unmapped_part, *this);
            if (!search.searchSubstructure(&map))
                break;

            // Each copy numbered makes progress: an unnumbered atom takes a
            // nonzero number, or the loop ends on no change.
            int before = unmapped;
            // k is an atom of the pattern and map[k] its counterpart in the unnumbered part; both
            // index the numbers of the whole molecule.
            for (int k = mapped_part->vertexBegin(); k != mapped_part->vertexEnd(); k = mapped_part->vertexNext(k))
                if (k < map.size() && map[k] >= 0 && map[k] < numbers.size())
                    numbers[map[k]] = numbers[k];
            unmapped = 0;
            for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
                if (numbers[v] == 0)
                    unmapped++;
            if (unmapped >= before)
                break;
        }
    }
}

void ReactionAutomapper::_considerDimerization()
{
    // Numbers product fragments the search left at 0 by matching them with numbered parts of the
    // reactants. All cutting happens in a clone; the source is changed only at the end, and only
    // where an atom is still 0.
    BaseReaction& source = _sourceReaction;
    std::unique_ptr<BaseReaction> copy(source.neu());
    POOLED_LOCAL(Array<int>, mol_mapping);
    POOLED_LOCAL(ObjArray<Array<int>>, inv_mappings);
    copy->clone(source, &mol_mapping, nullptr, &inv_mappings);

    // Reactants are reduced once, to their numbered heavy atoms, and are not used up by a match.
    // The same reactant part can therefore give its numbers to several product fragments.
    for (int r = copy->reactantBegin(); r != copy->reactantEnd(); r = copy->reactantNext(r))
    {
        _removeUnusedInfo(*copy, r, false);
        _removeSmallComponents(copy->getBaseMolecule(r));
    }

    POOLED_LOCAL(Array<int>, sub_map);
    POOLED_LOCAL(Array<int>, max_sub_map);
    bool changed = false;
    int best = -1;

    for (int p = copy->productBegin(); p != copy->productEnd(); p = copy->productNext(p))
    {
        BaseMolecule& product = copy->getBaseMolecule(p);
        product.aromatize(aromaticity_options);
        int last_count = -1;

        while (true)
        {
            // Numbers written in the previous round make atoms disappear here, so each round sees
            // only what is still unnumbered. Small components go afterwards, since removing atoms
            // and bonds is what creates them.
            _removeUnusedInfo(*copy, p, true);
            _removeSmallComponents(product);
            // Every round numbers and strips at least four atoms; a round
            // that stripped none would repeat itself.
            if (product.vertexCount() < 3 || product.vertexCount() == last_count)
                break;
            last_count = product.vertexCount();

            // Starting at 3 with a strict comparison demands matches of at least 4 atoms. Among
            // equal sizes the first reactant wins, and its map is copied because sub_map is reused
            // for the next one.
            int best_size = 3;
            for (int r = copy->reactantBegin(); r != copy->reactantEnd(); r = copy->reactantNext(r))
            {
                int size = _validMapFound(*copy, r, p, sub_map);
                if (size > best_size)
                {
                    best_size = size;
                    max_sub_map.copy(sub_map);
                    best = r;
                }
            }
            if (best_size < 4)
                break;

            BaseMolecule& reactant = copy->getBaseMolecule(best);
            Array<int>& product_numbers = copy->getAAMArray(p);
            for (int k = reactant.vertexBegin(); k != reactant.vertexEnd(); k = reactant.vertexNext(k))
                if (k < max_sub_map.size() && max_sub_map[k] >= 0)
                {
                    product_numbers[max_sub_map[k]] = copy->getAAM(best, k);
                    changed = true;
                }
        }
    }

    if (!changed)
        return;
    // mol_mapping leads from a source molecule to its clone, and inv_mappings from a source atom
    // to the clone's atom. Atoms cut from the clone can still be looked up, because their numbers
    // are read from the mapping array.
    for (int p = source.productBegin(); p != source.productEnd(); p = source.productNext(p))
    {
        BaseMolecule& mol = source.getBaseMolecule(p);
        int cp = mol_mapping[p];
        Array<int>& numbers = source.getAAMArray(p);
        for (int a = mol.vertexBegin(); a != mol.vertexEnd(); a = mol.vertexNext(a))
        {
            int n = copy->getAAM(cp, inv_mappings[cp][a]);
            if (numbers[a] == 0 && n > 0)
                numbers[a] = n;
        }
    }
}

// Reduces a molecule to what can still be matched: unnumbered atoms on the product side, numbered
// ones on the reactant side, without hydrogens on either. Bonds marked exactly 4 are then cut, so
// fragments joined by a made or broken bond fall apart, while bonds marked 2 or 8 still hold them
// together.
void ReactionAutomapper::_removeUnusedInfo(BaseReaction& reaction, int mol_idx, bool product_side) const
{
    BaseMolecule& mol = reaction.getBaseMolecule(mol_idx);
    POOLED_LOCAL(Array<int>, vertices_to_remove);
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        int number = reaction.getAAM(mol_idx, v);
        if ((product_side && number > 0) || (!product_side && number == 0) || mol.getAtomNumber(v) == 1)
            vertices_to_remove.push(v);
    }
    mol.removeAtoms(vertices_to_remove);

    POOLED_LOCAL(Array<int>, edges_to_remove);
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (reaction.getReactingCenter(mol_idx, e) == 4)
            edges_to_remove.push(e);
    mol.removeBonds(edges_to_remove);
}

// Drops connected pieces of one or two atoms, which are too small to identify a fragment. Callers
// run it after _removeUnusedInfo, so hydrogens no longer count towards the size.
void ReactionAutomapper::_removeSmallComponents(BaseMolecule& mol) const
{
    int components = mol.countComponents();
    POOLED_LOCAL(Array<int>, decomposition);
    decomposition.copy(mol.getDecomposition());
    POOLED_LOCAL(Array<int>, vertices_to_remove);
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        int c = decomposition[v];
        if (c >= 0 && c < components && mol.countComponentVertices(c) < 3)
            vertices_to_remove.push(v);
    }
    mol.removeAtoms(vertices_to_remove);
}

// Returns 0 when the reactant part has fewer than 3 atoms or nothing matches. Otherwise the size
// is the smaller of the two atom counts, taken from the molecules and not by counting sub_map: 5
// reactant and 9 product atoms give 5.
int ReactionAutomapper::_validMapFound(BaseReaction& reaction, int react, int prod, Array<int>& sub_map) const
{
    BaseMolecule& reactant = reaction.getBaseMolecule(react);
    BaseMolecule& product = reaction.getBaseMolecule(prod);
    if (reactant.vertexCount() < 3)
        return 0;

    RSubstructureMcs search(reaction, react, prod, *this);
    // The conditions and their userdata must be set before the search starts; userdata points at
    // the search object itself, which lives until this method returns.
    search.cb_vertex_condition = RSubstructureMcs::atomConditionReact;
    search.cb_edge_condition = RSubstructureMcs::bondConditionReact;
    search.userdata = &search;
    if (!search.searchSubstructure(&sub_map))
        return 0;
    return reactant.vertexCount() < product.vertexCount() ? reactant.vertexCount() : product.vertexCount();
}

} // namespace tarvic
