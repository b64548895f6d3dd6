// BaseReaction: a reaction as molecules in reactant, product and catalyst
// roles with a name, the walks over them by role, the reaction marks reached
// through a molecule's pool index, and cloning. Reaction and QueryReaction
// give it its two kinds of molecules.
#pragma once

#include "base/array.h"
#include "base/auto_iterator.h"
#include "base/exception.h"
#include "base/non_copyable.h"
#include "base/obj_array.h"
#include "base/pool.h"

namespace tarvic
{

class BaseMolecule;
class BaseReaction;
class QueryReaction;
class Reaction;
struct AromaticityOptions;

// Role codes, also bit masks of the walks; 7 takes every role.
enum
{
    REACTANT = 1,
    PRODUCT = 2,
    CATALYST = 4
};

// Iterator over the molecules of one role (1, 2 or 4), in pool order.
class SideIter : public AutoIterator
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "iterator");

    SideIter(BaseReaction& owner, int idx, int side);

    SideIter& operator++();

private:
    BaseReaction& _owner;
    int _side;
};

// Range over the molecules of one role, for range-style loops.
class SideAuto
{
public:
    SideAuto(BaseReaction& owner, int side);

    SideIter begin();
    SideIter end();

private:
    BaseReaction& _owner;
    int _side;
};

class BaseReaction : public NonCopyable
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "reaction");

    BaseReaction();
    virtual ~BaseReaction();

    // A new, empty reaction of the same class, owned by the caller.
    virtual BaseReaction* neu() = 0;
    virtual void clear();

    virtual bool aromatize(const AromaticityOptions& options) = 0;
    virtual bool dearomatize(const AromaticityOptions& options) = 0;

    virtual Reaction& asReaction();
    virtual QueryReaction& asQueryReaction();
    virtual bool isQueryReaction();

    SideAuto reactants;
    SideAuto catalysts;
    SideAuto products;

    Array<char> name;

    // ---- molecules and roles ----

    int addReactant();
    int addProduct();
    int addCatalyst();

    // Copy a molecule of any class into the given role; mapping receives the
    // source atom of every copied atom, inv_mapping the copy of every source
    // atom (-1 for none).
    int addReactantCopy(BaseMolecule& mol, Array<int>* mapping, Array<int>* inv_mapping);
    int addProductCopy(BaseMolecule& mol, Array<int>* mapping, Array<int>* inv_mapping);
    int addCatalystCopy(BaseMolecule& mol, Array<int>* mapping, Array<int>* inv_mapping);

    void remove(int idx);

    BaseMolecule& getBaseMolecule(int idx);
    int getSideType(int idx);
    int count();
    int reactantsCount() const;
    int productsCount() const;
    int catalystCount() const;
    // The pool index of that very object, or -1.
    int findMolecule(BaseMolecule* mol);

    // ---- walks: pool indexes in ascending order, each ending at end() ----

    int begin();
    int next(int i);
    int end();

    int reactantBegin();
    int reactantNext(int i);
    int reactantEnd();
    int productBegin();
    int productNext(int i);
    int productEnd();
    int catalystBegin();
    int catalystNext(int i);
    int sideBegin(int mask);
    int sideNext(int mask, int i);
    int sideEnd();

    // ---- reaction marks of molecule idx ----

    int getAAM(int idx, int atom);
    int getInversion(int idx, int atom);
    int getReactingCenter(int idx, int bond);
    Array<int>& getAAMArray(int idx);
    Array<int>& getInversionArray(int idx);
    Array<int>& getReactingCenterArray(int idx);

    // The first atom in vertex order carrying that mapping number, or -1.
    int findAtomByAAM(int idx, int number);
    int findAamNumber(BaseMolecule* mol, int atom);
    int findReactingCenter(BaseMolecule* mol, int bond);
    void clearAAM();

    // ---- whole reaction ----

    // Replaces every molecule's wedges by those its stereocentres and allene
    // centres need.
    void markStereocenterBonds();
    // Every molecule has coordinates (true without molecules).
    static bool haveCoord(BaseReaction& reaction);

    // Rebuilds this reaction as a copy of other with dense pool indexes in
    // other's order. mol_mapping: per source index the new one (-1 at gaps);
    // mappings: per source index the source atoms in the copy's atom order;
    // inv_mappings: per new index the copy's atom of every source atom.
    void clone(BaseReaction& other, Array<int>* mol_mapping, ObjArray<Array<int>>* mappings,
               ObjArray<Array<int>>* inv_mappings);

protected:
    // Creates an empty molecule of the reaction's kind in the given role.
    virtual int _addBaseMolecule(int side) = 0;
    // Bookkeeping once the molecule at idx entered the pool.
    virtual void _addedBaseMolecule(int idx, int side, BaseMolecule& mol);
    // Runs after clone copied source molecule i of other to index.
    virtual void _clone(BaseReaction& other, int index, int i, ObjArray<Array<int>>* mol_mappings);

    // Pools the molecule, deleting it when no slot can be taken.
    int _poolMolecule(BaseMolecule* mol);
    int _addBaseMoleculeCopy(BaseMolecule& mol, int side, Array<int>* mapping, Array<int>* inv_mapping);
    int _nextElement(int mask, int from);

    PtrPool<BaseMolecule> _allMolecules;
    Array<int> _types;
    int _reactantCount;
    int _productCount;
    int _catalystCount;
};

} // namespace tarvic
