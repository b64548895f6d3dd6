// Hydrogen-replacement counts and chain highlighting.
#include "matching/molecule_tautomer_utils.h"

#include <cstdlib>

#include "molecule/base_molecule.h"

namespace tarvic
{

bool MoleculeTautomerUtils::_isRepMetal(int element)
{
    static const int METALS[] = {3, 11, 19, 37, 55, 4, 12, 20, 38, 56};
    for (int metal : METALS)
        if (element == metal)
            return true;
    return false;
}

// Works for queries and targets alike. An oxygen of charge -1 with a single bond to sodium counts
// 1 + 1 = 2.
void MoleculeTautomerUtils::countHReplacements(BaseMolecule& mol, Array<int>& counts)
{
    // Indexed by atom slot, not by position among the atoms: the loop leaves slots without an atom
    // unwritten, so read only the entries of existing atoms.
    counts.clear_resize(mol.vertexEnd());
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        int count = 0;
        const Vertex& vertex = mol.getVertex(v);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
        {
            if (!_isRepMetal(mol.getAtomNumber(vertex.neiVertex(i))))
                continue;
            int order = mol.getBondOrder(vertex.neiEdge(i));
            if (order != 4)
                count += order;
        }
        int charge = mol.getAtomCharge(v);
        // Without this test the -100 marker would count as 100 replacements.
        if (charge != -100)
            count += abs(charge);
        counts[v] = count;
    }
}

void MoleculeTautomerUtils::highlightChains(BaseMolecule& first, BaseMolecule& second, const Array<int>& chains, const int* map)
{
    // Both chains and map are indexed by the atoms of second, so each must reach its vertexEnd.
    for (int v = second.vertexBegin(); v != second.vertexEnd(); v = second.vertexNext(v))
        if (chains[v] > 0 || (map != nullptr && map[v] >= 0))
            second.highlightAtom(v);

    for (int e = second.edgeBegin(); e != second.edgeEnd(); e = second.edgeNext(e))
    {
        // Skipped ahead of both cases below, so mapped ends cannot bring such a bond back.
        if (second.getBondOrder(e) == -1 && second.possibleBondOrder(e, 1))
            continue;
        const Edge& edge = second.getEdge(e);
        int a = chains[edge.beg], b = chains[edge.end];
        // Zero means no chain, hence the tests above 0: otherwise 0 and 1 would look consecutive.
        // TautomerChainChecker leaves a gap between chains, so ends numbered 4 and 6 are not
        // joined here.
        if (a > 0 && b > 0 && abs(a - b) == 1)
            second.highlightBond(e);
        else if (map != nullptr && map[edge.beg] >= 0 && map[edge.end] >= 0 &&
                 first.findEdgeIndex(map[edge.beg], map[edge.end]) != -1)
            second.highlightBond(e);
    }
}

} // namespace tarvic
