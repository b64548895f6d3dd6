#include "molecule/molecule_dearomatizer.h"

#include "base/bit_array.h"
#include "base/cancellation_handler.h"
#include "base/pool.h"
#include "base/reusable_variables_pool.h"
#include "molecule/dearomatization_matcher.h"
#include "molecule/dearomatizer.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"

namespace tarvic
{

namespace
{
    const int ATOM_AROMATIC = 1;
    const int BOND_AROMATIC = 4;

    bool lacksHydrogens(Molecule& molecule, int atom)
    {
        if (molecule.isRSite(atom) || molecule.isPseudoAtom(atom) || molecule.isTemplateAtom(atom))
            return false;
        return molecule.getImplicitH_NoThrow(atom, -1) == -1;
    }

    bool lacksAromaticHydrogens(Molecule& molecule, int atom)
    {
        return lacksHydrogens(molecule, atom) && molecule.getAtomAromaticity(atom) == ATOM_AROMATIC;
    }
} // namespace

MoleculeDearomatizer::MoleculeDearomatizer(Molecule& molecule, DearomatizationsStorage& storage)
    : _storage(storage), _molecule(molecule)
{
}

void MoleculeDearomatizer::_dearomatizeOne(Molecule& molecule, const AromaticityOptions& options, bool& result)
{
    DearomatizationsStorage storage;
    DearomatizationsStorage unchecked;
    _enumerate(molecule, options, storage);
    // Both enumerations run before any bond changes: the groups are the
    // same in both only over the molecule as given.
    _enumerateUncheckedIfNeeded(molecule, options, storage, unchecked);

    MoleculeDearomatizer writer(molecule, storage);
    MoleculeDearomatizer fallback_writer(molecule, unchecked);
    for (int g = 0; g < storage.getGroupsCount(); g++)
    {
        int forms = storage.getGroupDearomatizationsCount(g);
        if (forms == 0)
        {
            // No form passed the re-aromatization check: one of the
            // unchecked forms that adds no hydrogen is the molecule's own.
            int form = fallback_writer._getUncheckedForm(g);
            if (form < 0)
                result = false;
            else
                fallback_writer.dearomatizeGroup(g, form);
            continue;
        }
        if (forms > 1 && options.require_unique)
            throw NonUniqueDearomatizationException("Dearomatization is not unique");
        writer.dearomatizeGroup(g, writer._getBestDearomatization(g));
    }
}

bool MoleculeDearomatizer::dearomatizeMolecule(Molecule& molecule, const AromaticityOptions& options)
{
    bool result = true;
    _dearomatizeOne(molecule, options, result);
    // The R-group fragments are dearomatized the same way; their outcome does
    // not change the result.
    for (int n = 1; n <= molecule.rgroups.getRGroupCount(); n++)
    {
        PtrPool<BaseMolecule>& fragments = molecule.rgroups.getRGroup(n).fragments;
        for (int i = fragments.begin(); i != fragments.end(); i = fragments.next(i))
        {
            bool fragment_result = true;
            _dearomatizeOne(fragments[i]->asMolecule(), options, fragment_result);
        }
    }
    return result;
}

void MoleculeDearomatizer::_enumerate(Molecule& molecule, const AromaticityOptions& options,
                                      DearomatizationsStorage& storage)
{
    Dearomatizer dearomatizer(molecule, nullptr, options);
    dearomatizer.setDearomatizationParams(DEAROMATIZATIONS_ONE_PER_STATE);
    dearomatizer.enumerateDearomatizations(storage);
}

// A group whose every form fails the re-aromatization check is a ring
// written aromatic that the model does not take as aromatic (an atom with an
// exocyclic double bond, C=O, C=S, C=N or S=O, takes no ring double bond, so
// the ring has too few electrons): its Kekule forms come from an
// enumeration without the check. The groups are the same in both.
void MoleculeDearomatizer::_enumerateUncheckedIfNeeded(Molecule& molecule, const AromaticityOptions& options,
                                                       DearomatizationsStorage& checked,
                                                       DearomatizationsStorage& unchecked)
{
    if (!options.rearomatize_check)
        return;
    bool needed = false;
    for (int g = 0; g < checked.getGroupsCount() && !needed; g++)
        needed = checked.getGroupDearomatizationsCount(g) == 0;
    if (!needed)
        return;
    AromaticityOptions plain_options(options);
    plain_options.rearomatize_check = false;
    _enumerate(molecule, plain_options, unchecked);
}

// The unchecked form a group takes when no form passed the check: the
// written bonds say it all only where a form adds no hydrogen to an atom
// without a count (all such forms place the hydrogens alike); -1 when there
// is none.
int MoleculeDearomatizer::_getUncheckedForm(int group)
{
    if (group >= _storage.getGroupsCount() || _storage.getGroupDearomatizationsCount(group) == 0)
        return -1;
    int added = 0;
    int form = _getFewestHydrogensForm(_storage, group, false, added);
    return added > 0 ? -1 : form;
}

bool MoleculeDearomatizer::restoreHydrogens(Molecule& molecule, const AromaticityOptions& options)
{
    bool found = false;
    for (int v = molecule.vertexBegin(); v != molecule.vertexEnd() && !found; v = molecule.vertexNext(v))
        found = lacksAromaticHydrogens(molecule, v);
    if (!found)
        return false;

    POOLED_LOCAL(Array<int>, connectivity);
    bool result = _formConnectivity(molecule, options, connectivity);
    for (int v = molecule.vertexBegin(); v != molecule.vertexEnd(); v = molecule.vertexNext(v))
    {
        if (connectivity[v] <= 0 || !lacksHydrogens(molecule, v))
            continue;
        molecule.setImplicitH(v, molecule.calcImplicitHForConnectivity(v, connectivity[v]));
    }
    return result;
}

bool MoleculeDearomatizer::kekuleConnectivity(Molecule& molecule, Array<int>& connectivity)
{
    // Every form gives an atom of known hydrogens the same order sum but
    // where a heteroatom may take a double bond or not: the form need not
    // aromatize back (a check that would cost more than the search).
    AromaticityOptions options(AromaticityOptions::EXTENDED);
    options.rearomatize_check = false;
    options.require_unique = false;
    bool result = _formConnectivity(molecule, options, connectivity);
    for (int v = 0; v < connectivity.size(); v++)
        if (connectivity[v] <= 0)
            connectivity[v] = -1;
    return result;
}

void MoleculeDearomatizer::enumerateForms(Molecule& molecule, const AromaticityOptions& options, int limit,
                                          Array<int>& bonds, ObjArray<Array<char>>& forms)
{
    bonds.clear();
    forms.clear();
    if (limit <= 0)
        return;
    DearomatizationsStorage storage;
    _enumerate(molecule, options, storage);
    for (int g = 0; g < storage.getGroupsCount(); g++)
    {
        if (storage.getGroupDearomatizationsCount(g) == 0)
            continue;
        const int* group_bonds = storage.getGroupBonds(g);
        for (int i = 0; i < storage.getGroupBondsCount(g); i++)
            bonds.push(group_bonds[i]);
    }
    if (bonds.size() == 0)
        return;

    DearomatizationMatcher matcher(storage, molecule, nullptr);
    _walkForms(matcher, bonds, limit, forms);
}

void MoleculeDearomatizer::enumerateFormsByPart(Molecule& molecule, const AromaticityOptions& options, int limit,
                                                const Array<int>& part, int parts, ObjArray<Array<int>>& bonds,
                                                ObjArray<ObjArray<Array<char>>>& forms)
{
    bonds.clear();
    forms.clear();
    for (int p = 0; p < parts; p++)
    {
        bonds.push();
        forms.push();
    }
    if (limit <= 0 || parts <= 0)
        return;
    DearomatizationsStorage storage;
    _enumerate(molecule, options, storage);
    POOLED_LOCAL(Array<char>, formless);
    formless.clear_resize(parts);
    formless.zerofill();
    for (int g = 0; g < storage.getGroupsCount(); g++)
    {
        const int* group_bonds = storage.getGroupBonds(g);
        bool has_form = storage.getGroupDearomatizationsCount(g) > 0;
        for (int i = 0; i < storage.getGroupBondsCount(g); i++)
        {
            int p = part[group_bonds[i]];
            if (p < 0)
                continue;
            if (!has_form)
                formless[p] = 1;
            bonds[p].push(group_bonds[i]);
        }
    }

    // One matcher serves every part: the parts hold other groups, whose
    // forms do not depend on each other.
    DearomatizationMatcher matcher(storage, molecule, nullptr);
    for (int p = 0; p < parts; p++)
    {
        if (formless[p])
            bonds[p].clear();
        else if (bonds[p].size() > 0)
            _walkForms(matcher, bonds[p], limit, forms[p]);
    }
}

// A depth-first walk over the bonds: each is fixed double, then single,
// where the bonds fixed before it allow; the matcher keeps a form that
// agrees with every fix, so each walk down reaches a form. An explicit
// stack of positions: the bonds of a large query do not deepen the call
// stack. The matcher is left with none of the bonds fixed.
void MoleculeDearomatizer::_walkForms(DearomatizationMatcher& matcher, const Array<int>& bonds, int limit,
                                      ObjArray<Array<char>>& forms)
{
    CancellationHandler* handler = getCancellationHandler();
    POOLED_LOCAL(Array<char>, tried);
    POOLED_LOCAL(Array<char>, orders);
    tried.clear_resize(bonds.size());
    tried.zerofill();
    orders.clear_resize(bonds.size());
    int depth = 0;
    int steps = 0;
    while (depth >= 0)
    {
        // As often as the dearomatizer's own enumeration looks.
        if (handler != nullptr && ++steps % 100 == 0 && handler->isCancelled())
        {
            const char* message = handler->cancelledRequestMessage();
            throw Dearomatizer::TimeoutException("%s", message != nullptr ? message : "");
        }
        if (depth == bonds.size())
        {
            forms.push().copy(orders);
            if (forms.size() >= limit)
            {
                while (depth > 0)
                    matcher.unfixBond(bonds[--depth]);
                return;
            }
            matcher.unfixBond(bonds[--depth]);
            continue;
        }
        bool fixed = false;
        while (tried[depth] < 2 && !fixed)
        {
            char order = tried[depth]++ == 0 ? 2 : 1;
            fixed = matcher.isAbleToFixBond(bonds[depth], order) && matcher.fixBond(bonds[depth], order);
            if (fixed)
                orders[depth] = order;
        }
        if (fixed)
        {
            depth++;
            continue;
        }
        tried[depth] = 0;
        if (--depth >= 0)
            matcher.unfixBond(bonds[depth]);
    }
}

// Per atom, the order sum of its drawn bonds with each aromatic bond of a
// group taken from one Kekule form: the form with the fewest hydrogens added
// to atoms without a count or, where no form passes the re-aromatization
// check, the unchecked form that adds none. 0 for atoms of no group.
bool MoleculeDearomatizer::_formConnectivity(Molecule& molecule, const AromaticityOptions& options,
                                             Array<int>& connectivity)
{
    DearomatizationsStorage storage;
    DearomatizationsStorage unchecked;
    _enumerate(molecule, options, storage);
    _enumerateUncheckedIfNeeded(molecule, options, storage, unchecked);

    MoleculeDearomatizer restorer(molecule, storage);
    MoleculeDearomatizer fallback(molecule, unchecked);
    connectivity.clear_resize(molecule.vertexEnd());
    connectivity.zerofill();

    bool result = true;
    for (int g = 0; g < storage.getGroupsCount(); g++)
    {
        int forms = storage.getGroupDearomatizationsCount(g);
        if (forms == 0)
        {
            // The counts come from an unchecked form that adds no
            // hydrogen, the one the molecule itself would be written with.
            int form = fallback._getUncheckedForm(g);
            if (form < 0)
                result = false;
            else
                restorer._addFormConnectivity(unchecked, g, form, connectivity);
            continue;
        }
        int added = 0;
        int form = forms > 1 ? restorer._getFewestHydrogensForm(storage, g, options.require_unique, added) : 0;
        restorer._addFormConnectivity(storage, g, form, connectivity);
    }
    return result;
}

bool MoleculeDearomatizer::restoreHydrogens(Molecule& molecule, bool unique)
{
    AromaticityOptions options(AromaticityOptions::EXTENDED);
    options.rearomatize_check = true;
    options.require_unique = unique;
    return restoreHydrogens(molecule, options);
}

void MoleculeDearomatizer::dearomatizeGroup(int group, int form)
{
    const unsigned char* bits = _storage.getGroupDearomatization(group, form);
    const int* bonds = _storage.getGroupBonds(group);
    int count = _storage.getGroupBondsCount(group);
    for (int i = 0; i < count; i++)
        _molecule.setBondOrder(bonds[i], bitGetBit(bits, i) ? 2 : 1, true);
}

void MoleculeDearomatizer::restoreHydrogens(int group, int form)
{
    _addFormConnectivity(_storage, group, form, _connectivity);
}

void MoleculeDearomatizer::_addFormConnectivity(DearomatizationsStorage& storage, int group, int form,
                                                Array<int>& connectivity)
{
    const unsigned char* bits = storage.getGroupDearomatization(group, form);
    const int* bonds = storage.getGroupBonds(group);
    int count = storage.getGroupBondsCount(group);
    for (int i = 0; i < count; i++)
    {
        int order = bitGetBit(bits, i) ? 2 : 1;
        const Edge& edge = _molecule.getEdge(bonds[i]);
        for (int end : {edge.beg, edge.end})
        {
            if (connectivity[end] == 0)
            {
                const Vertex& vertex = _molecule.getVertex(end);
                for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
                {
                    int other = _molecule.getBondOrder(vertex.neiEdge(k));
                    if (other != BOND_AROMATIC)
                        connectivity[end] += other;
                }
            }
            connectivity[end] += order;
        }
    }
}

// The form that gives the group's atoms without counts the fewest
// hydrogens: an unwritten aromatic atom carries a hydrogen only where the
// rings cannot be kekulized without one. The first such form is taken and
// its total given in added; with require_unique, forms that reach the same
// total with hydrogens on other atoms are an error.
int MoleculeDearomatizer::_getFewestHydrogensForm(DearomatizationsStorage& storage, int group, bool require_unique,
                                                  int& added)
{
    int forms = storage.getGroupDearomatizationsCount(group);

    POOLED_LOCAL(Array<int>, connectivity);
    POOLED_LOCAL(Array<int>, atoms);
    POOLED_LOCAL(Array<int>, placement);
    POOLED_LOCAL(Array<int>, best_placement);
    connectivity.clear_resize(_molecule.vertexEnd());
    connectivity.zerofill();

    // The group's atoms that lack a count, in the order the bonds meet them.
    atoms.clear();
    const int* bonds = storage.getGroupBonds(group);
    for (int i = 0; i < storage.getGroupBondsCount(group); i++)
    {
        const Edge& edge = _molecule.getEdge(bonds[i]);
        for (int end : {edge.beg, edge.end})
            if (connectivity[end] == 0 && lacksHydrogens(_molecule, end))
            {
                connectivity[end] = 1;
                atoms.push(end);
            }
    }
    for (int i = 0; i < atoms.size(); i++)
        connectivity[atoms[i]] = 0;

    int best = -1;
    int best_total = 0;
    bool ambiguous = false;
    for (int k = 0; k < forms; k++)
    {
        _addFormConnectivity(storage, group, k, connectivity);
        placement.clear();
        int total = 0;
        for (int i = 0; i < atoms.size(); i++)
        {
            int h = _molecule.calcImplicitHForConnectivity(atoms[i], connectivity[atoms[i]]);
            placement.push(h);
            total += h > 0 ? h : 0;
        }
        // The form wrote into every atom of the group's bonds: clear them
        // for the next form.
        for (int i = 0; i < storage.getGroupBondsCount(group); i++)
        {
            const Edge& edge = _molecule.getEdge(bonds[i]);
            connectivity[edge.beg] = 0;
            connectivity[edge.end] = 0;
        }

        if (best < 0 || total < best_total)
        {
            best = k;
            best_total = total;
            best_placement.copy(placement);
            ambiguous = false;
        }
        else if (total == best_total && !ambiguous)
        {
            for (int i = 0; i < placement.size() && !ambiguous; i++)
                ambiguous = placement[i] != best_placement[i];
        }
    }
    if (ambiguous && require_unique)
        throw NonUniqueDearomatizationException("Dearomatization is not unique. Cannot restore hydrogens.");
    added = best_total;
    return best;
}

int MoleculeDearomatizer::_getBestDearomatization(int group)
{
    int best = -1;
    int best_count = -1;
    for (int k = 0; k < _storage.getGroupDearomatizationsCount(group); k++)
    {
        int count = _countDoubleBonds(group, k);
        if (count > best_count)
        {
            best_count = count;
            best = k;
        }
    }
    return best;
}

int MoleculeDearomatizer::_countDoubleBonds(int group, int form)
{
    return bitGetOnesCount(_storage.getGroupDearomatization(group, form), bitGetSize(_storage.getGroupBondsCount(group)));
}

} // namespace tarvic
