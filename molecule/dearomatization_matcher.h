// DearomatizationMatcher: answers, one bond at a time, whether an aromatic
// bond can take a given order together with every bond fixed so far in at
// least one stored Kekule form, and keeps those fixes.
#pragma once

#include "base/array.h"
#include "graph/graph_perfect_matching.h"
#include "molecule/dearomatizations_storage.h"
#include "molecule/dearomatizer.h"

namespace tarvic
{

class BaseMolecule;

class DearomatizationMatcher
{
public:
    TARVIC_DECLARE_ERROR(Error, DearomatizationException, "Dearomatization matcher");

    // The storage must have been filled over the same molecule with the same
    // external connectivity.
    DearomatizationMatcher(DearomatizationsStorage& storage, BaseMolecule& molecule, const int* external_conn);

    // order: 1 single, 2 double.
    bool isAbleToFixBond(int bond, int order);
    bool fixBond(int bond, int order);
    void unfixBond(int bond);
    void unfixBondByAtom(int atom);

    // Path searches over one stored form; bonds whose bit is set in the
    // extra string may not change.
    class GraphMatchingEdgeFixed : public GraphPerfectMatching
    {
    public:
        explicit GraphMatchingEdgeFixed(BaseMolecule& molecule);
        bool checkEdge(int edge) override;
        void setExtraInfo(const unsigned char* edges_ext);

    private:
        const unsigned char* _edges_ext;
    };

    // Perfect matchings for one heteroatom state.
    class GraphMatchingVerticesFixed : public GraphPerfectMatching
    {
    public:
        explicit GraphMatchingVerticesFixed(BaseMolecule& molecule);
        bool checkVertex(int vertex) override;
        void setVerticesState(const unsigned char* vertices_state);
        void setVerticesMapping(const int* vertices_mapping);
        void setVerticesAccept(const bool* vertices_accept);

    private:
        const unsigned char* _vertices_state;
        const int* _vertices_mapping;
        const bool* _vertices_accept;
    };

private:
    struct GroupExData
    {
        int offset;
        int active_form;
        bool need_forms;
    };

    void _prepare();
    void _prepareGroup(int group);
    bool _fixBondInMatching(int group, int bond, int order);
    bool _flipInMatching(int bond, int order);
    bool _tryToChangeActiveIndex(int form, int group, unsigned char* fixed_mask, unsigned char* fixed_values);

    BaseMolecule& _molecule;
    DearomatizationsStorage& _storage;
    GraphMatchingEdgeFixed _matching;
    DearomatizationsGroups _groups;
    Array<unsigned char> _fixed_mask;
    Array<unsigned char> _fixed_values;
    Array<GroupExData> _groups_ex;
    Array<int> _bond_group;
    Array<int> _bond_position;
    Array<unsigned char> _scratch_mask;
    Array<int> _fixed_bonds_at_atom;
    DearomatizationsGroups::GROUP_DATA _group_data;
    bool _need_prepare;
    int _last_accepted_bond;
    int _last_accepted_order;
};

} // namespace tarvic
