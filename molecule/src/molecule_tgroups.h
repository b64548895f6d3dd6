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

private:
    PtrPool<TGroup> _tgroups;
};

} // namespace tarvic
