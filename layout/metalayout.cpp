// Lines of drawn molecules at one common scale: the average bond length, item
// sizes, line and content sizes, the placement, and moving a molecule with
// the labels of its absolute data groups.
#include "layout/metalayout.h"

#include <cmath>

#include "base/red_black_tree.h"
#include "base/reusable_variables_pool.h"
#include "math/vec3f.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

// Measures drawn molecules that stand in lines, derives one scale for them all and hands each item
// its position through a callback. The steps build on each other: prepare finds the scale from the
// drawn bond lengths, scaleSz turns item boxes into scaled sizes, calcContentSize adds these up
// into line and content sizes, and process walks the lines with the results. Items without the
// fragment flag are neither measured nor scaled, but their width still counts. The scale and a
// position reach the atoms of a molecule in adjustMol.
Metalayout::LayoutLine::LayoutLine() : height(0), width(0)
{
}

Metalayout::LayoutLine::~LayoutLine()
{
}

void Metalayout::LayoutLine::clear()
{
    items.clear();
    height = 0;
    width = 0;
}

Metalayout::Metalayout()
    : context(nullptr), cb_process(nullptr), cb_getMol(nullptr), horizontal_gap_factor(0.5f), vertical_gap_factor(0.8f),
      bond_length(1.0f), _average_bond_length(1.0f), _scale_factor(1.0f)
{
}

Metalayout::~Metalayout()
{
}

void Metalayout::clear()
{
    _lines.clear();
}

bool Metalayout::isEmpty() const
{
    return _lines.size() == 0;
}

Metalayout::LayoutLine& Metalayout::newLine()
{
    return _lines.push();
}

// prepare looks up its molecules here, so an unset callback raises an Error instead of a call
// through a null pointer.
BaseMolecule& Metalayout::_molecule(const LayoutItem& item)
{
    if (cb_getMol == nullptr)
        throw Error("no molecule callback");
    return cb_getMol(item.id, context);
}

// Averages over bonds, not molecules: one bond of 2.0 and three of 1.0 give 5 / 4 = 1.25, and with
// bond_length 1 the scale becomes 0.8. Set bond_length first, since the scale is worked out only
// here.
void Metalayout::prepare()
{
    int bonds = 0;
    float length = 0;
    for (int l = 0; l < _lines.size(); l++)
        for (int i = 0; i < _lines[l].items.size(); i++)
        {
            LayoutItem& item = _lines[l].items[i];
            if (!item.fragment)
                continue;
            BaseMolecule& mol = _molecule(item);
            bonds += mol.edgeCount();
            length += getTotalMoleculeBondLength(mol);
        }

    if (bonds > 0)
        _average_bond_length = length / (float)bonds;
    else
    {
        // Without bonds: the mean distance of atoms to their nearest
        // neighbour, over molecules of two or more atoms.
        int atoms = 0;
        float total = 0;
        for (int l = 0; l < _lines.size(); l++)
            for (int i = 0; i < _lines[l].items.size(); i++)
            {
                LayoutItem& item = _lines[l].items[i];
                if (!item.fragment)
                    continue;
                BaseMolecule& mol = _molecule(item);
                if (mol.vertexCount() > 1)
                {
                    atoms += mol.vertexCount();
                    total += getTotalMoleculeClosestDist(mol);
                }
            }
        // With nothing but lone atoms there is no distance to measure; the average stays 1 and the
        // scale equals bond_length.
        _average_bond_length = atoms > 0 ? total / (float)atoms : 1.0f;
    }

    // Atoms drawn on one spot average to zero, which would make the division below infinite.
    if (_average_bond_length < 0.0001f)
        throw Error("average bond length is too small");
    _scale_factor = bond_length / _average_bond_length;
}

// Needs the scale from prepare. Each side is raised to at least bond_length, so a flat or
// point-like box still takes up room: 3 by 0 at scale 0.5 and bond_length 1 becomes 1.5 by 1.
void Metalayout::scaleSz()
{
    for (int l = 0; l < _lines.size(); l++)
        for (int i = 0; i < _lines[l].items.size(); i++)
        {
            LayoutItem& item = _lines[l].items[i];
            if (!item.fragment)
                continue;
            item.scaled_size.diff(item.max, item.min);
            item.scaled_size.scale(_scale_factor);
            item.scaled_size.x = std::max(item.scaled_size.x, bond_length);
            item.scaled_size.y = std::max(item.scaled_size.y, bond_length);
        }
}

// Needs the sizes from scaleSz. Width and height build on what the line already holds, so each
// line has to start from the zeros its constructor or clear sets.
void Metalayout::calcContentSize()
{
    _content_size.set(0, 0);
    for (int l = 0; l < _lines.size(); l++)
    {
        LayoutLine& line = _lines[l];
        for (int i = 0; i < line.items.size(); i++)
        {
            LayoutItem& item = line.items[i];
            line.width += item.scaled_size.x;
            float height;
            // process gives out the vertical middle of a line, so an item that sits off the middle
            // needs twice its larger part: height 3 with offset 1 takes 2 * max(1, 2) = 4.
            if (item.explicit_vertical_offset)
                height = 2 * std::max(item.vertical_offset, item.scaled_size.y - item.vertical_offset);
            else if (item.over)
                height = 2 * item.scaled_size.y + 2;
            else
                height = item.scaled_size.y;
            line.height = std::max(line.height, height);
        }
        line.width += horizontal_gap_factor * bond_length * (float)(line.items.size() - 1);
        _content_size.x = std::max(_content_size.x, line.width);
        _content_size.y += line.height;
    }
    _content_size.y += vertical_gap_factor * bond_length * (float)(_lines.size() - 1);
}

// Uses the heights from calcContentSize. The position handed out is the left edge of the item at
// the middle of its line: heights 2 and 4 with a gap of 0.8 give y = -1 and y = -4.8.
void Metalayout::process()
{
    if (cb_process == nullptr)
        throw Error("no placement callback");
    Vec2f p(0, 0);
    for (int l = 0; l < _lines.size(); l++)
    {
        LayoutLine& line = _lines[l];
        p.y -= line.height / 2;
        p.x = 0;
        for (int i = 0; i < line.items.size(); i++)
        {
            LayoutItem& item = line.items[i];
            cb_process(item, p, context);
            p.x += item.scaled_size.x + horizontal_gap_factor * bond_length;
        }
        p.y -= line.height / 2 + vertical_gap_factor * bond_length;
    }
}

void Metalayout::adjustMol(BaseMolecule& mol, const Vec2f& min, const Vec2f& pos)
{
    POOLED_LOCAL(Array<int>, labels);
    POOLED_LOCAL(Array<Vec2f>, centres);

    // The centres have to be taken before the atoms move, because the shift of each label is the
    // difference between the centre after and before.
    for (int i = mol.sgroups.begin(); i != mol.sgroups.end(); i = mol.sgroups.next(i))
    {
        SGroup& group = mol.sgroups.getSGroup(i);
        if (group.type != SGroup::SG_TYPE_DAT || static_cast<DataSGroup&>(group).relative)
            continue;
        labels.push(i);
        mol.getSGroupAtomsCenterPoint(group, centres.push());
    }

    for (int a = mol.vertexBegin(); a != mol.vertexEnd(); a = mol.vertexNext(a))
    {
        const Vec3f& xyz = mol.getAtomXyz(a);
        Vec2f p(xyz.x, xyz.y);
        // With min (1, 1), scale 0.5 and pos (4, 0), an atom at (3, 5) goes to (2, 4), then (1,
        // 2), then (5, 2).
        p.sub(min);
        p.scale(_scale_factor);
        p.add(pos);
        mol.setAtomXyz(a, p.x, p.y, 0);
    }

    for (int k = 0; k < labels.size(); k++)
    {
        DataSGroup& group = static_cast<DataSGroup&>(mol.sgroups.getSGroup(labels[k]));
        Vec2f centre;
        mol.getSGroupAtomsCenterPoint(group, centre);
        // The label moves as far as the centre of its atoms did, so its offset from them is kept
        // and not scaled.
        group.display_pos.add(centre - centres[k]);
    }
}

// A molecule without atoms gives (0, 0) twice. The first atom replaces these zeros, since
// otherwise the box would stretch to the origin.
void Metalayout::getBoundRect(Vec2f& min, Vec2f& max, BaseMolecule& mol)
{
    min.set(0, 0);
    max.set(0, 0);
    bool first = true;
    for (int a = mol.vertexBegin(); a != mol.vertexEnd(); a = mol.vertexNext(a))
    {
        const Vec3f& xyz = mol.getAtomXyz(a);
        Vec2f p(xyz.x, xyz.y);
        if (first)
        {
            min = p;
            max = p;
            first = false;
        }
        else
        {
            min.min(p);
            max.max(p);
        }
    }
}

float Metalayout::getTotalMoleculeBondLength(BaseMolecule& mol)
{
    float total = 0;
    for (int b = mol.edgeBegin(); b != mol.edgeEnd(); b = mol.edgeNext(b))
    {
        const Edge& edge = mol.getEdge(b);
        const Vec3f& p = mol.getAtomXyz(edge.beg);
        const Vec3f& q = mol.getAtomXyz(edge.end);
        total += Vec2f::dist(Vec2f(p.x, p.y), Vec2f(q.x, q.y));
    }
    return total;
}

// Each pair is measured once and serves both atoms; -1 marks an atom with no distance yet. Atoms
// at 0, 1 and 3 on a line give 1 + 1 + 2 = 4. A single atom would keep its -1 in the sum, which is
// why prepare asks for two or more.
float Metalayout::getTotalMoleculeClosestDist(BaseMolecule& mol)
{
    POOLED_LOCAL(Array<float>, nearest);
    nearest.clear_resize(mol.vertexEnd());
    nearest.fill(-1);
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        for (int j = mol.vertexNext(i); j != mol.vertexEnd(); j = mol.vertexNext(j))
        {
            const Vec3f& p = mol.getAtomXyz(i);
            const Vec3f& q = mol.getAtomXyz(j);
            float d = Vec2f::dist(Vec2f(p.x, p.y), Vec2f(q.x, q.y));
            if (nearest[i] < 0 || nearest[i] > d)
                nearest[i] = d;
            if (nearest[j] < 0 || nearest[j] > d)
                nearest[j] = d;
        }
    float total = 0;
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        total += nearest[i];
    return total;
}

} // namespace tarvic
