// The automapper's settings, the reacting-centre correction with the mapping
// check behind it, and the cancellation wrapper.
#include "reaction_matching/reaction_automapper.h"

#include "base/cancellation_handler.h"
#include "base/red_black_tree.h"
#include "base/reusable_variables_pool.h"
#include "molecule/base_molecule.h"
#include "reaction/base_reaction.h"
#include "reaction_matching/reaction_map_matching_data.h"
#include "reaction_matching/rsubstructure_mcs.h"

namespace tarvic
{

namespace
{

// Whether aromatizing a copy could tell any bond apart: some molecule holds
// a ring or an aromatic bond. Without either, no bond is aromatic in the
// copy and the copy need not be made.
bool needsAromaticCopy(BaseReaction& rxn)
{
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
    {
        BaseMolecule& mol = rxn.getBaseMolecule(i);
        // Bonds minus atoms plus components is the number of independent rings. A six-membered
        // ring gives 6 - 6 + 1 = 1, a chain of three atoms 2 - 3 + 1 = 0.
        if (mol.edgeCount() - mol.vertexCount() + mol.countComponents() > 0)
            return true;
        // A molecule without rings can still carry bonds already marked aromatic, with order 4, so
        // these are looked for separately.
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
            if (mol.getBondOrder(e) == 4)
                return true;
    }
    return false;
}

// Whether the bond between two atoms of a molecule is aromatic in the copy.
bool aromaticInCopy(BaseReaction* copy, const Array<int>& mol_map, const ObjArray<Array<int>>& atom_maps, int mol,
                    int beg, int end)
{
    if (copy == nullptr)
        return false;
    // The copy may number molecules and atoms differently, so both are translated: the molecule
    // through mol_map, the atoms through the list of that copied molecule.
    int copy_mol = mol_map[mol];
    const Array<int>& atoms = atom_maps[copy_mol];
    BaseMolecule& target = copy->getBaseMolecule(copy_mol);
    int bond = target.findEdgeIndex(atoms[beg], atoms[end]);
    return bond >= 0 && target.getBondOrder(bond) == 4;
}

} // namespace

ReactionAutomapper::ReactionAutomapper(BaseReaction& reaction)
    : ignore_charges(false), ignore_valence(false), ignore_isotopes(false), ignore_radicals(false),
      aromaticity_options(AromaticityOptions::PLAIN), _cancellation(nullptr), _sourceReaction(reaction),
      _bestMappedCount(0), _bestNewNumbers(0), _bestFruitless(0), _mappingMode(MODE_DISCARD)
{
}

ReactionAutomapper::~ReactionAutomapper()
{
}

CancellationHandler* ReactionAutomapper::getCancellationHandler() const
{
    return _cancellation;
}

void ReactionAutomapper::correctReactingCenters(bool with_unmapped)
{
    // Only the marks are to be corrected, so the result is dropped; false would merely say that at
    // least one mark was rewritten.
    _checkAtomMapping(true, false, with_unmapped);
}

// Computes a code for each bond from the atom mapping, then compares the marks with it. The bits
// are 2 for an unchanged bond, 4 for one made or broken and 8 for a changed order. With
// fix_centers wrong marks are overwritten, with drop_numbers the atom numbers around them are
// cleared, and with neither the first mismatch returns false. Numbers without a partner are
// cleared in all three cases.
bool ReactionAutomapper::_checkAtomMapping(bool fix_centers, bool drop_numbers, bool with_unmapped)
{
    BaseReaction& source = _sourceReaction;

    // The matching data is built from the numbers as they came in, before the loop below clears
    // some of them.
    ReactionMapMatchingData data(source);
    data.createBondMatchingData();

    // The computed codes, one list per molecule index, one code per bond
    // slot; the lists keep their buffers from call to call.
    POOLED_LOCAL_RAW(ObjArray<Array<int>>, bond_centers);
    bond_centers.resize(source.end());
    // Pooled lists can hold codes from an earlier call, and indices that belong to no molecule are
    // not refilled below, so all of them are emptied.
    for (int i = 0; i < source.end(); i++)
        bond_centers[i].clear();
    for (int i = source.begin(); i != source.end(); i = source.next(i))
    {
        bond_centers[i].clear_resize(source.getBaseMolecule(i).edgeEnd());
        bond_centers[i].zerofill();
    }

    // The aromatized copy answers only whether a bond is aromatic; it is
    // made before the source changes, so its errors leave the source as it
    // was.
    AutoPtr<BaseReaction> copy;
    POOLED_LOCAL(Array<int>, rmol_map);
    POOLED_LOCAL(ObjArray<Array<int>>, react_invmap);
    if (needsAromaticCopy(source))
    {
        copy.reset(source.neu());
        copy->clone(source, &rmol_map, nullptr, &react_invmap);
        copy->aromatize(aromaticity_options);
    }

    // Numbers without a partner on the other side go.
    for (int i = source.begin(); i != source.end(); i = source.next(i))
    {
        BaseMolecule& mol = source.getBaseMolecule(i);
        Array<int>& numbers = source.getAAMArray(i);
        for (int a = mol.vertexBegin(); a != mol.vertexEnd(); a = mol.vertexNext(a))
            if (numbers[a] > 0 && !data.hasAtomPartner(i, a))
                numbers[a] = 0;
    }

    RSubstructureMcs conditions(source, *this);

    POOLED_LOCAL(Array<int>, mapping);
    POOLED_LOCAL(Array<int>, v_mapping);
    for (int i = source.begin(); i != source.end(); i = source.next(i))
    {
        BaseMolecule& mol = source.getBaseMolecule(i);
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        {
            const Edge& edge = mol.getEdge(e);
            // A reference, so the bits gathered from every molecule on the other side add up. A
            // bond kept in one and changed in another ends as 2 | 8 = 10.
            int& code = bond_centers[i][e];
            for (int j = data.beginMap(i); j != data.endMap(); j = data.nextMap(i, j))
            {
                BaseMolecule& other = source.getBaseMolecule(j);
                data.getBondMap(i, j, e, &mapping);

                if (mapping.size() > 0)
                {
                    for (int k = 0; k < mapping.size(); k++)
                    {
                        int f = mapping[k];
                        const Edge& other_edge = other.getEdge(f);
                        bool ai = aromaticInCopy(copy.get(), rmol_map, react_invmap, i, edge.beg, edge.end);
                        bool aj =
                            aromaticInCopy(copy.get(), rmol_map, react_invmap, j, other_edge.beg, other_edge.end);
                        // When numbers may be dropped, a bond that is aromatic on either side
                        // takes over its present mark instead of having its order compared.
                        if (drop_numbers && (ai || aj))
                            code |= source.getReactingCenter(i, e);
                        else
                        {
                            bool same = other.getBondOrder(f) == mol.getBondOrder(e);
                            // Orders 1 and 2 count as unchanged if both bonds are aromatic, as the
                            // two may be drawn with alternating bonds shifted. If they are not
                            // both aromatic, the code is 8. Equal orders with just one aromatic
                            // bond give 2 and then 8, together 10.
                            code |= (same || (ai && aj)) ? 2 : 8;
                            if (same && ai != aj)
                                code |= 8;
                        }
                    }
                    // A bond with a partner in this molecule is not also tested as made or broken
                    // against it.
                    continue;
                }

                // No partner bond: made or broken, unless an unnumbered
                // neighbour of a partner atom could stand for the other end.
                for (int side = 0; side < 2; side++)
                {
                    int from = side == 0 ? edge.beg : edge.end;
                    int to = side == 0 ? edge.end : edge.beg;
                    data.getAtomMap(i, j, from, &v_mapping);
                    // An end with no partner in this molecule tells nothing about the bond. If
                    // that holds for both ends in every molecule compared, the code stays 0.
                    if (v_mapping.size() == 0)
                        continue;
                    bool blocked = false;
                    for (int k = 0; k < v_mapping.size() && !blocked; k++)
                    {
                        const Vertex& partner = other.getVertex(v_mapping[k]);
                        for (int n = partner.neiBegin(); n != partner.neiEnd(); n = partner.neiNext(n))
                        {
                            int nei = partner.neiVertex(n);
                            // A numbered neighbour already has its own counterpart, so it cannot
                            // be the missing other end.
                            if (source.getAAM(j, nei) != 0)
                                continue;
                            if (RSubstructureMcs::atomConditionReact(mol, other, nullptr, to, nei, &conditions))
                            {
                                blocked = true;
                                break;
                            }
                        }
                    }
                    if (!blocked)
                        code |= 4;
                }
            }
        }
    }

    // Judgement of the marks against the codes.
    bool result = true;
    POOLED_LOCAL(RedBlackSet<int>, null_map);
    for (int i = source.begin(); i != source.end(); i = source.next(i))
    {
        BaseMolecule& mol = source.getBaseMolecule(i);
        Array<int>& marks = source.getReactingCenterArray(i);
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        {
            const Edge& edge = mol.getEdge(e);
            int beg_number = source.getAAM(i, edge.beg);
            int end_number = source.getAAM(i, edge.end);
            // The numbers are read after the clearing above, so an atom that lost its number there
            // counts as unmapped here.
            if (!with_unmapped && (beg_number <= 0 || end_number <= 0))
                continue;

            // A mark of -1 is judged as unchanged. The stored value stays -1 unless the bond turns
            // out to mismatch and is corrected.
            int mark = marks[e] == -1 ? 2 : marks[e];
            int code = bond_centers[i][e];
            // A mark passes if it contains every bit of the code; extra bits do no harm. Mark 6
            // with code 2 passes, mark 2 with code 10 fails because 8 is left over, and mark 0
            // always fails.
            if ((code & ~mark) == 0 && mark != 0)
                continue;

            if (!fix_centers && !drop_numbers)
                return false;
            if (fix_centers)
            {
                marks[e] = code;
                result = false;
            }
            else if (mark != 0 && source.getSideType(i) == REACTANT)
            {
                // Numbers are only collected here, since clearing them now would change what later
                // bonds read. With with_unmapped a 0 may enter the set, which has no effect: it
                // merely sets zeros to zero.
                null_map.find_or_insert(beg_number);
                null_map.find_or_insert(end_number);
                result = false;
            }
        }
    }

    // Each collected number is cleared in all molecules, on both sides, so no atom keeps a number
    // whose partner has lost it.
    if (drop_numbers && null_map.size() > 0)
        for (int i = source.begin(); i != source.end(); i = source.next(i))
        {
            BaseMolecule& mol = source.getBaseMolecule(i);
            Array<int>& numbers = source.getAAMArray(i);
            for (int a = mol.vertexBegin(); a != mol.vertexEnd(); a = mol.vertexNext(a))
                if (null_map.find(numbers[a]))
                    numbers[a] = 0;
        }
    return result;
}

// ---- cancellation wrapper ----

AAMCancellationWrapper::AAMCancellationWrapper(CancellationHandler* handler) : _installed(false)
{
    // Installs the new handler and keeps the previous one for reset. The flag is set last, so it
    // is true only once the exchange has succeeded.
    _prevHandler = resetCancellationHandler(handler);
    _installed = true;
}

void AAMCancellationWrapper::reset()
{
    // The handler that was installed comes back as a unique_ptr and is destroyed when this method
    // ends. The one given to the constructor must therefore be allocated with new and not deleted
    // by the caller.
    std::unique_ptr<CancellationHandler> current = resetCancellationHandler(_prevHandler.release());
    _installed = false;
}

AAMCancellationWrapper::~AAMCancellationWrapper()
{
    // An exception leaving a destructor would end the program, so a failure of reset is caught
    // here. If reset was already called, the flag is false and nothing is exchanged a second time.
    try
    {
        if (_installed)
            reset();
    }
    catch (...)
    {
        // Putting the handler back failed: the session keeps what it has.
    }
    _prevHandler.reset();
}

} // namespace tarvic
