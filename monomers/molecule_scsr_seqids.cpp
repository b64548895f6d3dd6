// Sequence ids of template atoms: 1, 2, 3, ... along the monomer chains,
// from the chain ends along the "Al"/"Br" backbone, side-chain ("Cx")
// links left out.
#include <algorithm>

#include "base/reusable_variables_pool.h"
#include "graph/dfs_walk.h"
#include "molecule/molecule.h"
#include "monomers/molecule_scsr.h"

namespace tarvic
{

namespace
{

    // Ranks that start a walk first: -2 opens a chain (no "Al" point), -1
    // hangs on an ordinary atom at its left and goes on to the right.
    void rankTemplateAtoms(Molecule& tmp, Array<int>& ignored, Array<int>& ranks)
    {
        POOLED_LOCAL(Array<char>, left_apid);
        POOLED_LOCAL(Array<char>, right_apid);
        POOLED_LOCAL(Array<char>, xlink_apid);
        left_apid.readString("Al", true);
        right_apid.readString("Br", true);
        xlink_apid.readString("Cx", true);

        ignored.clear_resize(tmp.vertexEnd());
        ignored.zerofill();
        ranks.clear_resize(tmp.vertexEnd());
        for (int v = 0; v < ranks.size(); v++)
            ranks[v] = v;

        // Per atom the atom its first "Al", "Br" and "Cx" record names, as
        // getTemplateAtomAttachmentPointById reads them, in one pass over
        // the records instead of one per atom and id.
        POOLED_LOCAL(Array<int>, attached);
        // -2 until the first record (which may name -1) is met.
        attached.clear_resize(3 * tmp.vertexEnd());
        attached.fill(-2);
        const Array<char>* ids[3] = {&left_apid, &right_apid, &xlink_apid};
        ObjPool<BaseMolecule::TemplateAttPoint>& records = tmp.template_att_points;
        for (int i = records.begin(); i != records.end(); i = records.next(i))
        {
            const BaseMolecule::TemplateAttPoint& record = records.at(i);
            if (record.template_atom < 0 || record.template_atom >= tmp.vertexEnd())
                continue;
            for (int k = 0; k < 3; k++)
                if (attached[3 * record.template_atom + k] == -2 && record.name.memcmp(*ids[k]) == 0)
                    attached[3 * record.template_atom + k] = record.attached_atom;
        }

        for (int v = tmp.vertexBegin(); v != tmp.vertexEnd(); v = tmp.vertexNext(v))
        {
            if (!tmp.isTemplateAtom(v))
            {
                ignored[v] = 1;
                continue;
            }
            int left = std::max(attached[3 * v], -1);
            int right = std::max(attached[3 * v + 1], -1);
            if (left == -1)
                ranks[v] = -2;
            else if (!tmp.isTemplateAtom(left) && right != -1)
                ranks[v] = -1;

            int xlink = std::max(attached[3 * v + 2], -1);
            if (xlink != -1)
            {
                int bond = tmp.findEdgeIndex(v, xlink);
                if (bond != -1)
                    tmp.removeBond(bond);
            }
        }
    }

    // The first slot of `slots` holding `value`, or -1.
    int findSlot(const Array<int>& slots, int value)
    {
        return slots.find(value);
    }

    // One open ring closure per opening at v: a free slot (-1) or a new one.
    void openCycles(DfsWalk& walk, int v, Array<int>& cycle_numbers)
    {
        for (int k = walk.numOpenings(v); k > 0; k--)
        {
            int slot = findSlot(cycle_numbers, -1);
            if (slot == -1)
                cycle_numbers.push(v);
            else
                cycle_numbers[slot] = v;
        }
    }

} // namespace

void _fillTemplateSeqIds(BaseMolecule& mol)
{
    Molecule& target = mol.asMolecule();

    POOLED_LOCAL(Molecule, tmp);
    POOLED_LOCAL(Array<int>, ignored_vertices);
    POOLED_LOCAL(Array<int>, vertex_ranks);
    POOLED_LOCAL(Array<int>, branch_counters);
    POOLED_LOCAL(Array<int>, cycle_numbers);
    POOLED_LOCAL(Array<int>, atom_sequence);

    tmp.clone_KeepIndices(target, 0);
    rankTemplateAtoms(tmp, ignored_vertices, vertex_ranks);

    // The walk visits template atoms only, from the lowest rank on.
    DfsWalk walk(tmp);
    walk.ignored_vertices = ignored_vertices.ptr();
    walk.vertex_ranks = vertex_ranks.ptr();
    walk.walk();
    const Array<DfsWalk::SeqElem>& sequence = walk.getSequence();

    branch_counters.clear_resize(tmp.vertexEnd());
    branch_counters.zerofill();
    if (sequence.size() > 0)
    {
        int first = sequence[0].vertex;
        atom_sequence.push(first);
        for (int k = walk.numOpenings(first); k > 0; k--)
            cycle_numbers.push(first);
    }
    for (int i = 1; i < sequence.size(); i++)
    {
        int v = sequence[i].vertex;
        int p = sequence[i].parent_vertex;
        int e = sequence[i].parent_edge;
        if (p != -1)
        {
            if (++branch_counters[p] > walk.numBranches(p))
                throw BaseMolecule::Error("unexpected branch");
            if (walk.isClosure(e))
            {
                // A ring-closure step returns to an atom numbered before.
                int slot = findSlot(cycle_numbers, v);
                if (slot == -1)
                    throw BaseMolecule::Error("cycle number not found");
                cycle_numbers[slot] = -1;
                continue;
            }
        }
        atom_sequence.push(v);
        openCycles(walk, v, cycle_numbers);
    }

    for (int i = 0; i < atom_sequence.size(); i++)
        target.setTemplateAtomSeqid(atom_sequence[i], i + 1);
}

} // namespace tarvic
