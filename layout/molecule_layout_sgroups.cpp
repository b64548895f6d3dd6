// S-group drawing aids after a layout: data labels moved with their atoms,
// and the brackets of multiple groups and repeating units placed anew from
// the atoms' new coordinates.
#include "base/reusable_variables_pool.h"
#include "layout/molecule_layout.h"
#include "layout/molecule_layout_graph.h"
#include "math/vec3f.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

namespace
{

Vec2f xy(BaseMolecule& mol, int atom)
{
    const Vec3f& p = mol.getAtomXyz(atom);
    return Vec2f(p.x, p.y);
}

// The order of a and b is kept, and callers choose it so that a pair of brackets runs around the
// group in one sense.
void addBracket(Array<std::array<Vec2f, 2>>& brackets, const Vec2f& a, const Vec2f& b)
{
    std::array<Vec2f, 2>& bracket = brackets.push();
    bracket[0] = a;
    bracket[1] = b;
}

// The atoms' extent in the frame of origin o and axes d, n.
void frameBounds(BaseMolecule& mol, const Array<int>& atoms, const Vec2f& o, const Vec2f& d, const Vec2f& n, Vec2f& lo, Vec2f& hi)
{
    // d and n should be unit vectors at right angles, so that the bounds are in plane units. With
    // no atoms lo and hi are left as the caller set them.
    for (int i = 0; i < atoms.size(); i++)
    {
        Vec2f r = xy(mol, atoms[i]) - o;
        Vec2f f(Vec2f::dot(r, d), Vec2f::dot(r, n));
        if (i == 0)
        {
            lo = f;
            hi = f;
        }
        else
        {
            lo.min(f);
            hi.max(f);
        }
    }
}

// Two brackets across the axis dir through the origin o, 0.3 b beyond the
// atoms on either side.
void twoBrackets(Array<std::array<Vec2f, 2>>& brackets, BaseMolecule& mol, const Array<int>& atoms, const Vec2f& o,
                 const Vec2f& dir, float b)
{
    // n is dir turned by a quarter, so each bracket stands across the axis, b long and centred on
    // it. For b = 1 and atoms reaching from -2 to 3 along dir, the brackets stand at -2.3 and 3.3.
    Vec2f n(-dir.y, dir.x);
    Vec2f lo, hi;
    frameBounds(mol, atoms, o, dir, n, lo, hi);
    Vec2f half = n * (0.5f * b);
    Vec2f c = o + dir * (hi.x + 0.3f * b);
    addBracket(brackets, c + half, c - half);
    c = o + dir * (lo.x - 0.3f * b);
    // The ends are swapped against the first bracket, so the two run in opposite directions.
    addBracket(brackets, c - half, c + half);
}

} // namespace

// Finds the bonds with one end in the group and the other outside. The two output arrays run in
// parallel: cross_bond_out[i] is true when bond i begins inside, which later lets the callers
// point it outwards.
void _collectCrossBonds(Array<int>& cross_bonds, Array<bool>& cross_bond_out, BaseMolecule& mol, const Array<int>& atoms)
{
    POOLED_LOCAL(Array<int>, atomMask);
    // Sized by vertexEnd() because it is indexed by atom number, not by position in the group.
    atomMask.clear_resize(mol.vertexEnd());
    atomMask.zerofill();
    for (int i = 0; i < atoms.size(); i++)
        atomMask[atoms[i]] = 1;

    cross_bonds.clear();
    cross_bond_out.clear();
    for (int i = 0; i < atoms.size(); i++)
    {
        int a = atoms[i];
        const Vertex& vertex = mol.getVertex(a);
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
        {
            if (atomMask[vertex.neiVertex(k)])
                continue;
            int bond = vertex.neiEdge(k);
            cross_bonds.push(bond);
            cross_bond_out.push(mol.getEdge(bond).beg == a);
        }
    }
}

// Needs no cross bonds: two upright brackets at the left and right of the atoms' box, widened by
// half a bond. Atoms from x = 0 to 2 with bond length 1 get brackets at -0.5 and 2.5. A group
// without atoms is treated as a point at the origin.
void _placeSGroupBracketsHorizontal(Array<std::array<Vec2f, 2>>& brackets, BaseMolecule& mol, const Array<int>& atoms,
                                    float bond_length)
{
    brackets.clear();
    Vec2f lo(0, 0), hi(0, 0);
    for (int i = 0; i < atoms.size(); i++)
    {
        Vec2f p = xy(mol, atoms[i]);
        if (i == 0)
        {
            lo = p;
            hi = p;
        }
        else
        {
            lo.min(p);
            hi.max(p);
        }
    }
    Vec2f margin(bond_length / 2, bond_length / 2);
    lo.sub(margin);
    hi.add(margin);
    addBracket(brackets, Vec2f(lo.x, lo.y), Vec2f(lo.x, hi.y));
    addBracket(brackets, Vec2f(hi.x, hi.y), Vec2f(hi.x, lo.y));
}

void _placeSGroupBracketsCrossBondSingle(Array<std::array<Vec2f, 2>>& brackets, BaseMolecule& mol, const Array<int>& atoms,
                                         int bond, bool bond_out, float bond_length)
{
    brackets.clear();
    const Edge& edge = mol.getEdge(bond);
    // p is the atom inside the group and q the one outside, whichever way the bond is stored, so d
    // points out of the group and the first bracket falls on the bond's side.
    Vec2f p = xy(mol, bond_out ? edge.beg : edge.end);
    Vec2f q = xy(mol, bond_out ? edge.end : edge.beg);
    Vec2f d = q - p;
    d.normalize();
    twoBrackets(brackets, mol, atoms, p, d, bond_length);
}

void _placeSGroupBracketsCrossBonds(Array<std::array<Vec2f, 2>>& brackets, BaseMolecule& mol, const Array<int>& atoms,
                                    const Array<int>& cross_bonds, const Array<bool>& cross_bond_out, float bond_length)
{
    brackets.clear();
    if (cross_bonds.size() == 2)
    {
        const Edge& e1 = mol.getEdge(cross_bonds[0]);
        const Edge& e2 = mol.getEdge(cross_bonds[1]);
        Vec2f p1b = xy(mol, e1.beg), p1e = xy(mol, e1.end), p2b = xy(mol, e2.beg), p2e = xy(mol, e2.end);
        Vec2f d1 = p1e - p1b, d2 = p2e - p2b;
        // Both directions must point out of the group before they are compared; a bond stored from
        // outside to inside is turned round.
        if (!cross_bond_out[0])
            d1.negate();
        if (!cross_bond_out[1])
            d2.negate();
        d1.normalize();
        d2.normalize();
        // The two bonds leave the group in roughly opposite directions.
        if ((double)d1.x * d2.x + (double)d1.y * d2.y < -0.3)
        {
            // Twice the vector from the second bond's middle to the first one's. Sums of both ends
            // do not depend on how a bond is stored, so the original points can be used here.
            Vec2f dir = p1b + p1e - p2b - p2e;
            dir.normalize();
            Vec2f centre = (p1b + p1e + p2b + p2e) * 0.25f;
            twoBrackets(brackets, mol, atoms, centre, dir, bond_length);
            return;
        }
    }

    const float third = 1.f / 3;
    // Reached for three or more bonds, and for two that do not point apart. Each bond gets its own
    // bracket, whatever the extent of the atoms.
    for (int i = 0; i < cross_bonds.size(); i++)
    {
        const Edge& edge = mol.getEdge(cross_bonds[i]);
        Vec2f p = xy(mol, cross_bond_out[i] ? edge.beg : edge.end);
        Vec2f q = xy(mol, cross_bond_out[i] ? edge.end : edge.beg);
        Vec2f d = q - p;
        d.normalize();
        Vec2f n(-d.y, d.x);
        Vec2f c;
        // One third of the way from the inner atom to the outer: a bond from (0,0) to (1.5,0) is
        // cut at x = 0.5.
        c.lineCombin2(p, 1 - third, q, third);
        Vec2f half = n * (0.5f * bond_length);
        addBracket(brackets, c + half, c - half);
    }
}

// Moves each label that is not relative by the shift of its group's centre. The old centre comes
// from _molecule and the new one from the layout graph, so this must run while _molecule still
// holds the coordinates from before the layout.
void MoleculeLayout::_updateDataSGroups()
{
    // Every atom of a group counts through the atom mapping: its atom in the
    // collapsed copy, so the parent for an atom of a repeated copy.
    MoleculeLayoutGraph& graph = *_layout_graph.get();
    POOLED_LOCAL(Array<int>, layout_graph_mapping);
    layout_graph_mapping.clear_resize(_drawn->vertexEnd());
    // Fills with -1, which is no vertex: the lookup below needs each atom of a data group to be
    // present in the graph, directly or through the atom mapping.
    layout_graph_mapping.fffill();
    for (int v = graph.vertexBegin(); v != graph.vertexEnd(); v = graph.vertexNext(v))
        layout_graph_mapping[graph.getVertexExtIdx(v)] = v;

    for (int i = _molecule.sgroups.begin(); i != _molecule.sgroups.end(); i = _molecule.sgroups.next(i))
    {
        SGroup& group = _molecule.sgroups.getSGroup(i);
        if (group.type != SGroup::SG_TYPE_DAT)
            continue;
        DataSGroup& data = static_cast<DataSGroup&>(group);
        if (data.relative)
            continue;

        Vec2f old_centre;
        _molecule.getSGroupAtomsCenterPoint(group, old_centre);
        Vec2f new_centre(0, 0);
        int counted = 0;
        for (int k = 0; k < group.atoms.size(); k++)
        {
            int atom = group.atoms[k];
            int drawn = _has_multiple_groups ? _atom_mapping[atom] : atom;
            new_centre.add(graph.getPos(layout_graph_mapping[drawn]));
            counted++;
        }
        // Avoids dividing by zero for a group without atoms.
        if (counted > 0)
            new_centre.scale(1.f / (float)counted);
        // Adds the shift, so the label keeps its offset from the group: a centre going from (1,1)
        // to (4,0) moves the label by (3,-1).
        data.display_pos.add(new_centre - old_centre);
    }
}

// Unlike the data labels, these brackets are measured on _molecule itself, so the new coordinates
// must already be stored there. The old brackets are discarded.
void MoleculeLayout::_updateMultipleGroups()
{
    for (int i = _molecule.sgroups.begin(); i != _molecule.sgroups.end(); i = _molecule.sgroups.next(i))
    {
        SGroup& group = _molecule.sgroups.getSGroup(i);
        if (group.type == SGroup::SG_TYPE_MUL)
            _placeSGroupBracketsHorizontal(group.brackets, _molecule, group.atoms, bond_length);
    }
}

void MoleculeLayout::_updateRepeatingUnits()
{
    POOLED_LOCAL(Array<int>, crossBonds);
    POOLED_LOCAL(Array<bool>, crossBondOut);
    for (int i = _molecule.sgroups.begin(); i != _molecule.sgroups.end(); i = _molecule.sgroups.next(i))
    {
        SGroup& group = _molecule.sgroups.getSGroup(i);
        if (group.type != SGroup::SG_TYPE_SRU)
            continue;
        // The number of bonds leaving the unit picks the method: two or more are cut by brackets,
        // a single one gives the axis, and a unit without any falls back to upright brackets
        // around its box.
        _collectCrossBonds(crossBonds, crossBondOut, _molecule, group.atoms);
        if (crossBonds.size() >= 2)
            _placeSGroupBracketsCrossBonds(group.brackets, _molecule, group.atoms, crossBonds, crossBondOut, bond_length);
        else if (crossBonds.size() == 1)
            _placeSGroupBracketsCrossBondSingle(group.brackets, _molecule, group.atoms, crossBonds[0], crossBondOut[0],
                                                bond_length);
        else
            _placeSGroupBracketsHorizontal(group.brackets, _molecule, group.atoms, bond_length);
    }
}

} // namespace tarvic
