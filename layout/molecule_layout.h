// MoleculeLayout: new 2D coordinates for a molecule or a query molecule,
// with its multiple groups collapsed while it is drawn, its S-group brackets
// and data labels redone, and its R-group fragments arranged in lines.
#pragma once

#include <array>

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/exception.h"
#include "layout/metalayout.h"
#include "math/vec2f.h"

namespace tarvic
{

class BaseMolecule;
class CancellationHandler;
class Filter;
class MoleculeLayoutGraph;

class MoleculeLayout
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molecule_layout");

    // The molecule is not changed before make(); the object borrows it.
    MoleculeLayout(BaseMolecule& molecule, bool smart_layout);
    ~MoleculeLayout();
    MoleculeLayout(const MoleculeLayout&) = delete;
    MoleculeLayout& operator=(const MoleculeLayout&) = delete;

    // Lays the molecule out and writes its coordinates. It may run again: a
    // second run draws the molecule afresh.
    void make();

    // Handed to the layout graph, which polls it (not owned, may be null).
    void setCancellationHandler(CancellationHandler* handler);

    static BaseMolecule& cb_getMol(int id, void* context);
    static void cb_process(Metalayout::LayoutItem& item, const Vec2f& pos, void* context);

    float bond_length;
    bool respect_existing_layout;
    const Filter* filter; // lets pass the atoms to lay out; the others keep theirs
    int max_iterations;
    // 0: the least-height turn among six; other values the turn to the best
    // angle, 2 a further 90 degrees.
    int orientation;

    // S-group drawing aids after a layout.
    void _updateDataSGroups();
    void _updateMultipleGroups();
    void _updateRepeatingUnits();

private:
    void _makeGraph();
    void _make();
    void _makeLayout();
    void _pushMol(Metalayout::LayoutLine& line, BaseMolecule& mol);

    bool _smart_layout;
    Metalayout _arrangement;
    BaseMolecule& _molecule;
    AutoPtr<BaseMolecule> _collapsed;
    BaseMolecule* _drawn;
    Array<int> _atom_mapping; // molecule atom -> its atom in the drawn molecule
    AutoPtr<MoleculeLayoutGraph> _layout_graph;
    Array<BaseMolecule*> _arranged;
    bool _has_multiple_groups;
    bool _made; // a later make() rebuilds the layout graph first
};

// The bracket placements of S-groups from the molecule's coordinates.
void _collectCrossBonds(Array<int>& cross_bonds, Array<bool>& cross_bond_out, BaseMolecule& mol, const Array<int>& atoms);
void _placeSGroupBracketsHorizontal(Array<std::array<Vec2f, 2>>& brackets, BaseMolecule& mol, const Array<int>& atoms,
                                    float bond_length);
void _placeSGroupBracketsCrossBondSingle(Array<std::array<Vec2f, 2>>& brackets, BaseMolecule& mol, const Array<int>& atoms,
                                         int bond, bool bond_out, float bond_length);
void _placeSGroupBracketsCrossBonds(Array<std::array<Vec2f, 2>>& brackets, BaseMolecule& mol, const Array<int>& atoms,
                                    const Array<int>& cross_bonds, const Array<bool>& cross_bond_out, float bond_length);

} // namespace tarvic
