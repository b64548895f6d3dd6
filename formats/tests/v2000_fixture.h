// Test fixtures: V2000 connection tables written from a molecule (with its
// coordinates, bond orders, wedges and charges), and molecules given 3D
// coordinates or drawn flat with wedges for their stereocentres.
#pragma once

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/molfile_loader.h"
#include "io/scanner.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/molecule_stereocenters.h"

namespace tarvic
{
namespace test
{

    using Xyz = std::array<float, 3>;

    // The V2000 text of the molecule, chiral flag set. With
    // explicit_aromatic_h the hydrogens of atoms other than carbon that have
    // an aromatic bond are drawn as atoms after the others (at the owner's
    // position), since a reader cannot derive them there.
    inline std::string writeV2000(Molecule& mol, bool explicit_aromatic_h = false)
    {
        std::vector<int> h_owners;
        if (explicit_aromatic_h)
            for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
                if (mol.getAtomAromaticity(i) == 1 && mol.getAtomNumber(i) != 6)
                    for (int h = mol.getImplicitH_NoThrow(i, 0); h > 0; h--)
                        h_owners.push_back(i);

        std::string text = "\n  test\n\n";
        char line[128];
        snprintf(line, sizeof(line), "%3d%3d  0  0  1  0  0  0  0  0999 V2000\n", mol.vertexCount() + (int)h_owners.size(),
                 mol.edgeCount() + (int)h_owners.size());
        text += line;
        auto atomLine = [&](const char* symbol, const Vec3f& p) {
            snprintf(line, sizeof(line), "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n", p.x, p.y, p.z, symbol);
            text += line;
        };
        for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
            atomLine(Element::toString(mol.getAtomNumber(i)), mol.getAtomXyz(i));
        for (size_t k = 0; k < h_owners.size(); k++)
            atomLine("H", mol.getAtomXyz(h_owners[k]));
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        {
            const Edge& edge = mol.getEdge(e);
            int direction = mol.getBondDirection(e);
            int stereo = direction == BOND_UP ? 1 : direction == BOND_DOWN ? 6 : direction == BOND_EITHER ? 4 : 0;
            snprintf(line, sizeof(line), "%3d%3d%3d%3d  0  0  0\n", edge.beg + 1, edge.end + 1, mol.getBondOrder(e), stereo);
            text += line;
        }
        for (size_t k = 0; k < h_owners.size(); k++)
        {
            snprintf(line, sizeof(line), "%3d%3d  1  0  0  0  0\n", h_owners[k] + 1, mol.vertexCount() + (int)k + 1);
            text += line;
        }
        for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
            if (mol.getAtomCharge(i) != 0)
            {
                snprintf(line, sizeof(line), "M  CHG  1 %3d %3d\n", i + 1, mol.getAtomCharge(i));
                text += line;
            }
        text += "M  END\n";
        return text;
    }

    inline void loadV2000(const std::string& text, Molecule& mol)
    {
        BufferScanner scanner(text.c_str());
        MolfileLoader loader(scanner);
        loader.loadMolecule(mol);
    }

    // Gives atom i the coordinates xyz[i].
    inline void setCoordinates(Molecule& mol, const std::vector<Xyz>& xyz)
    {
        for (int i = 0; i < (int)xyz.size(); i++)
            mol.setAtomXyz(i, xyz[i][0], xyz[i][1], xyz[i][2]);
        mol.has_xyz = true;
    }

    // The molecule drawn flat: its coordinates turned by a fixed rotation
    // that leaves no two atoms of the fixtures on one spot, z dropped, and a
    // wedge marked for every stereocentre.
    inline void flatten(Molecule& mol)
    {
        const float ax = 0.61f, ay = 0.35f;
        for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        {
            Vec3f p = mol.getAtomXyz(i);
            float y = p.y * std::cos(ax) - p.z * std::sin(ax);
            float z = p.y * std::sin(ax) + p.z * std::cos(ax);
            float x = p.x * std::cos(ay) + z * std::sin(ay);
            mol.setAtomXyz(i, x, y, 0);
        }
        mol.clearBondDirections();
        mol.stereocenters.markBonds();
    }

} // namespace test
} // namespace tarvic
