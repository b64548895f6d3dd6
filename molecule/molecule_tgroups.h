// Template groups of a molecule: the monomer templates (TGroup) and the pool
// every BaseMolecule owns.
#pragma once

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/exception.h"
#include "base/non_copyable.h"
#include "base/pool.h"

namespace tarvic
{

class BaseMolecule;

class TGroup : public NonCopyable
{
public:
    TGroup();
    ~TGroup();

    // A template is emptied only by destroying it.
    void clear();

    // Copies the texts and id, then clones other's fragment (which must be
    // there) into a new molecule of its kind.
    void copy(TGroup& other);

    // Sort order of templates: heavier first, then more leaving groups, then
    // the shorter alias, then amino-acid ("AA...") classes first.
    static int cmp(TGroup& t1, TGroup& t2, void* context);

    // Texts keep their terminating zero; an empty array is an absent text.
    Array<char> template_class;
    Array<char> template_name;
    Array<char> template_alias;
    Array<char> template_comment;
    Array<char> template_natreplace;
    int template_id;
    AutoPtr<BaseMolecule> fragment;
};

class MoleculeTGroups : public NonCopyable
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molecule tgroups");

    MoleculeTGroups();
    ~MoleculeTGroups();

    // Destroys every template.
    void clear();

    int begin() const;
    int end() const;
    int next(int index) const;

    int addTGroup();
    TGroup& getTGroup(int index);
    void remove(int index);
    int getTGroupCount() const;

    // Adds a copy of each template of other, in its pool order.
    void copyTGroupsFromMolecule(MoleculeTGroups& other);
    // The first template whose stored name, over its stored length, equals
    // name; -1 for none or a null name.
    int findTGroup(const char* name);

private:
    PtrPool<TGroup> _tgroups;
};

} // namespace tarvic
