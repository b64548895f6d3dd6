// BaseReaction: roles, walks, marks and cloning of the reaction model.
#include "reaction/base_reaction.h"

#include "base/auto_ptr.h"
#include "base/reusable_variables_pool.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

namespace
{

// The first index of a role's walk; other codes are refused.
int sideFirst(BaseReaction& owner, int side)
{
    // Only single role codes pass, so a combined mask such as REACTANT | PRODUCT (3) throws here,
    // although sideBegin() accepts it.
    switch (side)
    {
    case REACTANT:
        return owner.reactantBegin();
    case PRODUCT:
        return owner.productBegin();
    case CATALYST:
        return owner.catalystBegin();
    default:
        throw SideIter::Error("Invalid BaseReaction side iterator type");
    }
}

} // namespace

// Takes the index as given, without checking that the molecule there has the stated role. The role
// check matters most for SideAuto::end(), which reaches this constructor without passing through
// sideFirst().
SideIter::SideIter(BaseReaction& owner, int idx, int side) : AutoIterator(idx), _owner(owner), _side(side)
{
    if (side != REACTANT && side != PRODUCT && side != CATALYST)
        throw Error("Invalid BaseReaction side iterator type");
}

SideIter& SideIter::operator++()
{
    // The role fixes which walk moves the index on. Past the last match each walk returns the
    // pool's end, the index that SideAuto::end() carries, so the loop stops there.
    switch (_side)
    {
    case REACTANT:
        _idx = _owner.reactantNext(_idx);
        break;
    case PRODUCT:
        _idx = _owner.productNext(_idx);
        break;
    case CATALYST:
        _idx = _owner.catalystNext(_idx);
        break;
    default:
        throw Error("Invalid BaseReaction side iterator type");
    }
    return *this;
}

// Accepts any code. A wrong one throws only when begin() or end() is called.
SideAuto::SideAuto(BaseReaction& owner, int side) : _owner(owner), _side(side)
{
}

SideIter SideAuto::begin()
{
    return SideIter(_owner, sideFirst(_owner, _side), _side);
}

SideIter SideAuto::end()
{
    return SideIter(_owner, _owner.end(), _side);
}

// The three ranges only store a reference to this object, so they can be built before the pool and
// the name exist. The clear() in the body is this class's own version, as virtual calls in a
// constructor do not reach a subclass.
BaseReaction::BaseReaction()
    : reactants(*this, REACTANT), catalysts(*this, CATALYST), products(*this, PRODUCT), _reactantCount(0),
      _productCount(0), _catalystCount(0)
{
    clear();
}

BaseReaction::~BaseReaction()
{
}

// Pool, role codes and counters describe the same molecules and have to be emptied together.
void BaseReaction::clear()
{
    _allMolecules.clear();
    _types.clear();
    name.clear();
    _reactantCount = 0;
    _productCount = 0;
    _catalystCount = 0;
}

Reaction& BaseReaction::asReaction()
{
    // A reference result cannot signal "no such kind", so the base version throws. A caller that
    // is unsure of the kind can ask isQueryReaction() first.
    throw Error("asReaction(): not a Reaction");
}

QueryReaction& BaseReaction::asQueryReaction()
{
    throw Error("asQueryReaction(): not a QueryReaction");
}

bool BaseReaction::isQueryReaction()
{
    return false;
}

int BaseReaction::addReactant()
{
    return _addBaseMolecule(REACTANT);
}

int BaseReaction::addProduct()
{
    return _addBaseMolecule(PRODUCT);
}

int BaseReaction::addCatalyst()
{
    return _addBaseMolecule(CATALYST);
}

int BaseReaction::addReactantCopy(BaseMolecule& mol, Array<int>* mapping, Array<int>* inv_mapping)
{
    return _addBaseMoleculeCopy(mol, REACTANT, mapping, inv_mapping);
}

int BaseReaction::addProductCopy(BaseMolecule& mol, Array<int>* mapping, Array<int>* inv_mapping)
{
    return _addBaseMoleculeCopy(mol, PRODUCT, mapping, inv_mapping);
}

int BaseReaction::addCatalystCopy(BaseMolecule& mol, Array<int>* mapping, Array<int>* inv_mapping)
{
    return _addBaseMoleculeCopy(mol, CATALYST, mapping, inv_mapping);
}

int BaseReaction::_poolMolecule(BaseMolecule* mol)
{
    // The holder owns the molecule while add() may still throw. Releasing it earlier would leak
    // the molecule on failure, and not releasing it would delete an object the pool holds.
    AutoPtr<BaseMolecule> holder(mol);
    int idx = _allMolecules.add(mol);
    holder.release();
    return idx;
}

// The copy is made before it enters the pool, so a failed copy leaves the
// reaction as it was instead of holding a molecule without a role.
int BaseReaction::_addBaseMoleculeCopy(BaseMolecule& mol, int side, Array<int>* mapping, Array<int>* inv_mapping)
{
    // The new object comes from the source molecule's neu(), not from _addBaseMolecule(), so the
    // source decides the class of the copy.
    AutoPtr<BaseMolecule> copy(mol.neu());
    copy->clone(mol, mapping, inv_mapping, 0);
    BaseMolecule* raw = copy.get();
    int idx = _allMolecules.add(raw);
    copy.release();
    // The role and counters change only after the pool has taken the copy. If cloning or adding
    // throws, they still match the pool.
    _addedBaseMolecule(idx, side, *raw);
    return idx;
}

void BaseReaction::_addedBaseMolecule(int idx, int side, BaseMolecule& /*mol*/)
{
    if (side == REACTANT)
        _reactantCount++;
    else if (side == PRODUCT)
        _productCount++;
    else
        _catalystCount++;
    // Slots opened below idx get 0, which matches no mask. An index used before already has an
    // entry, and the assignment below overwrites its old role.
    _types.expandFill(idx + 1, 0);
    _types[idx] = side;
}

void BaseReaction::_clone(BaseReaction& /*other*/, int /*index*/, int /*i*/, ObjArray<Array<int>>* /*mol_mappings*/)
{
}

void BaseReaction::remove(int idx)
{
    // The entry in _types is left as it was, so getSideType() still gives the old role for a
    // removed index. The walks visit only the slots the pool itself steps through.
    int side = _types[idx];
    _allMolecules.remove(idx);
    if (side == REACTANT)
        _reactantCount--;
    else if (side == PRODUCT)
        _productCount--;
    else
        _catalystCount--;
}

BaseMolecule& BaseReaction::getBaseMolecule(int idx)
{
    return *_allMolecules[idx];
}

int BaseReaction::getSideType(int idx)
{
    return _types[idx];
}

int BaseReaction::count()
{
    // Counts molecules, not index positions. After a removal it can be smaller than end(), so
    // loops over indexes need begin() and next().
    return _allMolecules.size();
}

int BaseReaction::reactantsCount() const
{
    return _reactantCount;
}

int BaseReaction::productsCount() const
{
    return _productCount;
}

int BaseReaction::catalystCount() const
{
    return _catalystCount;
}

int BaseReaction::findMolecule(BaseMolecule* mol)
{
    for (int i = begin(); i != end(); i = next(i))
        if (&getBaseMolecule(i) == mol)
            return i;
    return -1;
}

// All the role walks end up here. A from of -1 starts at the pool's first molecule, any other
// value just after that index. With roles 1, 2, 4, 1 at indexes 0 to 3, the mask REACTANT gives 0,
// then 3, then end(); the mask 3 gives 0, 1, 3.
int BaseReaction::_nextElement(int mask, int from)
{
    int i = from == -1 ? _allMolecules.begin() : _allMolecules.next(from);
    for (; i != _allMolecules.end(); i = _allMolecules.next(i))
        if ((_types[i] & mask) != 0)
            return i;
    return _allMolecules.end();
}

int BaseReaction::begin()
{
    return _nextElement(REACTANT | PRODUCT | CATALYST, -1);
}

int BaseReaction::next(int i)
{
    return _nextElement(REACTANT | PRODUCT | CATALYST, i);
}

int BaseReaction::end()
{
    return _allMolecules.end();
}

int BaseReaction::reactantBegin()
{
    return _nextElement(REACTANT, -1);
}

int BaseReaction::reactantNext(int i)
{
    return _nextElement(REACTANT, i);
}

int BaseReaction::reactantEnd()
{
    // Each walk ends at the pool's end, not just after its last reactant, so one end value serves
    // every mask.
    return end();
}

int BaseReaction::productBegin()
{
    return _nextElement(PRODUCT, -1);
}

int BaseReaction::productNext(int i)
{
    return _nextElement(PRODUCT, i);
}

int BaseReaction::productEnd()
{
    return end();
}

int BaseReaction::catalystBegin()
{
    return _nextElement(CATALYST, -1);
}

int BaseReaction::catalystNext(int i)
{
    return _nextElement(CATALYST, i);
}

int BaseReaction::sideBegin(int mask)
{
    return _nextElement(mask, -1);
}

int BaseReaction::sideNext(int mask, int i)
{
    return _nextElement(mask, i);
}

int BaseReaction::sideEnd()
{
    return end();
}

int BaseReaction::getAAM(int idx, int atom)
{
    return getBaseMolecule(idx).aam_numbers[atom];
}

int BaseReaction::getInversion(int idx, int atom)
{
    return getBaseMolecule(idx).inversion[atom];
}

int BaseReaction::getReactingCenter(int idx, int bond)
{
    return getBaseMolecule(idx).reacting_center[bond];
}

Array<int>& BaseReaction::getAAMArray(int idx)
{
    // This is the molecule's own array, so writing through the reference changes its marks, and
    // the reference must not outlive the molecule.
    return getBaseMolecule(idx).aam_numbers;
}

Array<int>& BaseReaction::getInversionArray(int idx)
{
    return getBaseMolecule(idx).inversion;
}

Array<int>& BaseReaction::getReactingCenterArray(int idx)
{
    return getBaseMolecule(idx).reacting_center;
}

int BaseReaction::findAtomByAAM(int idx, int number)
{
    BaseMolecule& mol = getBaseMolecule(idx);
    // Searching for 0 finds the first atom whose number is zero, the value clearAAM() writes.
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        if (mol.aam_numbers[v] == number)
            return v;
    return -1;
}

int BaseReaction::findAamNumber(BaseMolecule* mol, int atom)
{
    for (int i = begin(); i != end(); i = next(i))
        if (&getBaseMolecule(i) == mol)
            return getAAM(i, atom);
    // Unlike findMolecule(), a molecule that is not in this reaction is an error here, not -1.
    throw Error("cannot find aam number");
}

int BaseReaction::findReactingCenter(BaseMolecule* mol, int bond)
{
    for (int i = begin(); i != end(); i = next(i))
        if (&getBaseMolecule(i) == mol)
            return getReactingCenter(i, bond);
    throw Error("cannot find reacting center");
}

void BaseReaction::clearAAM()
{
    // Sets the numbers to zero but keeps the arrays, so they can still be indexed by atom.
    for (int i = begin(); i != end(); i = next(i))
        getAAMArray(i).zerofill();
}

void BaseReaction::markStereocenterBonds()
{
    for (int i = begin(); i != end(); i = next(i))
    {
        BaseMolecule& mol = getBaseMolecule(i);
        // Old directions go first. Clearing after the two marking calls would erase what they had
        // just set.
        mol.clearBondDirections();
        mol.stereocenters.markBonds();
        mol.allene_stereo.markBonds();
    }
}

bool BaseReaction::haveCoord(BaseReaction& reaction)
{
    for (int i = reaction.begin(); i != reaction.end(); i = reaction.next(i))
        if (!reaction.getBaseMolecule(i).has_xyz)
            return false;
    return true;
}

void BaseReaction::clone(BaseReaction& other, Array<int>* mol_mapping, ObjArray<Array<int>>* mappings,
                         ObjArray<Array<int>>* inv_mappings)
{
    // This empties the target before anything is read, so other must be a different object.
    clear();

    if (mol_mapping != nullptr)
    {
        mol_mapping->clear();
        // If other has molecules at 0 and 2 and its end is 3, the result is 0, -1, 1.
        mol_mapping->expandFill(other.end(), -1);
    }

    POOLED_LOCAL_RAW(ObjArray<Array<int>>, scratch_mappings);
    // The mappings are needed even when the caller wants none, because _clone() receives them.
    if (mappings == nullptr)
        mappings = &scratch_mappings;
    mappings->clear();
    // One array per source index, gaps included, so at(i) below takes the source index directly. A
    // gap's array stays empty.
    for (int i = 0; i < other.end(); i++)
        mappings->push();

    if (inv_mappings != nullptr)
        inv_mappings->clear();

    POOLED_LOCAL(Array<int>, inv_mapping);
    for (int i = other.begin(); i != other.end(); i = other.next(i))
    {
        inv_mapping.clear();
        BaseMolecule& mol = other.getBaseMolecule(i);
        int index;
        switch (other._types[i])
        {
        case REACTANT:
            index = addReactantCopy(mol, &mappings->at(i), &inv_mapping);
            break;
        case PRODUCT:
            index = addProductCopy(mol, &mappings->at(i), &inv_mapping);
            break;
        // Roles are 1, 2 or 4, so what remains here is a catalyst.
        default:
            index = addCatalystCopy(mol, &mappings->at(i), &inv_mapping);
            break;
        }
        if (inv_mappings != nullptr)
        {
            // Indexed by the new position, not the source one, so this list has no entries for
            // gaps.
            inv_mappings->expand(index + 1);
            inv_mappings->at(index).copy(inv_mapping);
        }
        if (mol_mapping != nullptr)
            mol_mapping->at(i) = index;
        // Called inside the loop, so a subclass's hook sees this molecule and the earlier ones,
        // but not those still to be copied.
        _clone(other, index, i, mappings);
    }

    name.copy(other.name);
}

} // namespace tarvic
