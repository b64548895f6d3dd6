// Kekule forms of aromatic groups: DearomatizationsGroups splits the aromatic
// part of a molecule into groups and decides per atom whether it may, must or
// must not carry a double bond; Dearomatizer enumerates, group by group and
// heteroatom state by heteroatom state, perfect matchings over the aromatic
// bonds and records them in a DearomatizationsStorage.
#pragma once

#include "base/array.h"
#include "base/cancellation_handler.h"
#include "base/d_bitset.h"
#include "base/exception.h"
#include "graph/graph_perfect_matching.h"
#include "molecule/dearomatizations_storage.h"

namespace tarvic
{

class BaseMolecule;
class Molecule;
struct AromaticityOptions;

class DearomatizationMatcher;

class DearomatizationsGroups
{
public:
    TARVIC_DECLARE_ERROR(Error, DearomatizationException, "Dearomatization groups");

    enum
    {
        GROUP_DATA_HETERO_ATOMS = 1,
        GROUP_DATA_ATOM_FILTER = 2
    };

    struct GROUP_DATA
    {
        Array<int> bonds;
        Array<int> bond_position;
        Array<int> atoms;
        Array<int> atom_filter;
        Array<int> hetero_atoms;
        Array<int> hetero_position;
    };

    explicit DearomatizationsGroups(BaseMolecule& molecule);

    // external_conn, when given, holds per atom the order sum of its bonds
    // outside the molecule (for a fragment copied out of a larger one).
    int detectAromaticGroups(const int* external_conn);
    void getGroupData(int group, int flags, GROUP_DATA& data);
    void constructGroups(DearomatizationsStorage& storage, bool with_hetero_atoms);
    void getGroupDataFromStorage(DearomatizationsStorage& storage, int group, GROUP_DATA& data);

    bool isAcceptDoubleBond(int atom) const;
    const bool* getAcceptDoubleBonds() const;

    // The connectivity an atom of an aromatic group reaches in a Kekule
    // form at most, given its connectivity with aromatic bonds taken as
    // single (and its hydrogens, where they are known) and the number of
    // those bonds: a double bond is open to it where this exceeds its
    // connectivity. Below the connectivity when no bond order fits.
    static int targetConnectivity(int elem, int charge, int radical, int connectivity, int aromatic_bonds);

private:
    void _detectAromaticGroups(int start, const int* external_conn);
    void _evaluateAtom(int atom, int connectivity, int aromatic_bonds, const int* external_conn);
    static int _getFixedConnectivitySpecific(int elem, int charge, int min_conn, int n_arom);

    BaseMolecule& _molecule;
    int _groups_count;
    Array<int> _group_of_atom;
    Array<bool> _accept_double_bond;
    Array<bool> _accept_single_bonds;
    Array<int> _seen_atom;
    GROUP_DATA _group_data;
};


class Dearomatizer
{
public:
    // A large aromatic system has exponentially many Kekule forms: the
    // enumeration polls the session's cancellation handler and stops with
    // this error, which callers that swallow dearomatization failures let
    // pass.
    TARVIC_DECLARE_ERROR(TimeoutException, CancellationError, "dearomatizer timeout");

    // The matching over the molecule's aromatic bonds, with fixed (excluded)
    // bonds and atoms.
    class GraphMatchingFixed : public GraphPerfectMatching
    {
    public:
        explicit GraphMatchingFixed(BaseMolecule& molecule);
        bool checkVertex(int vertex) override;
        bool checkEdge(int edge) override;
        void setFixedInfo(const Dbitset* fixed_bonds, const Dbitset* fixed_atoms);

    private:
        const Dbitset* _fixed_bonds;
        const Dbitset* _fixed_atoms;
    };

    // options must outlive the dearomatizer.
    Dearomatizer(BaseMolecule& molecule, const int* external_conn, const AromaticityOptions& options);
    virtual ~Dearomatizer();

    void enumerateDearomatizations(DearomatizationsStorage& storage);
    // Marks with 1 in unique (indexed by bond) the aromatic bonds of each
    // group that has exactly one Kekule form over all heteroatom states,
    // without the options' re-aromatization check; the bonds of groups with
    // no form or more than one get 0. Nothing is recorded or changed.
    void markGroupsWithOneForm(Array<char>& unique);

    // The mode of what this dearomatizer's enumerations record (initially
    // 2, one form per heteroatom state). Each dearomatizer keeps its own, so
    // that threads enumerating at once never share one.
    void setDearomatizationParams(int params);

private:
    void _prepareGroup(int group, Molecule& copy);
    void _fixHeteratom(int atom);
    void _processMatching(Molecule& copy, int group, const unsigned char* code);
    void _enumerateMatching();
    bool _findAlternatingPathForBond(int bond);
    bool _hasAlternatingCycle();
    bool _hasOneForm(int group, Molecule& copy);
    void _pollCancellation();

    GraphMatchingFixed _matching;
    BaseMolecule& _molecule;
    const AromaticityOptions& _options;
    int _groups_count;
    int _active_group;
    DearomatizationsGroups _groups;
    DearomatizationsStorage* _storage;
    DearomatizationsGroups::GROUP_DATA _group_data;
    Dbitset _fixed_bonds;
    Dbitset _fixed_atoms;
    Array<int> _submolecule_mapping;
    CancellationHandler* _cancellation_handler;
    int _cancellation_check_number;
    int _dearomatization_params;
};

} // namespace tarvic
