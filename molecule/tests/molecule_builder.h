// A test-only builder of molecules from lists of atoms and bonds, with
// coordinates where a test needs them. It fills any molecule class that has
// addAtom(number), addBond(beg, end, order), setPseudoAtom, setTemplateAtom,
// setRSiteBits and setAtomCharge; it reads no notation. The error and text
// helpers at the end serve every molecule test.
#pragma once

#include <initializer_list>
#include <string>

#include "molecule/base_molecule.h"
#include "molecule/element.h"

namespace tarvic
{
namespace test
{

    struct AtomRow
    {
        int number;       // element, or 120 pseudo, 121 R-site, 122 template atom
        const char* text; // pseudo label or template name
        int rsite_bits;
        int charge;
        bool has_xyz;
        float x, y, z;

        AtomRow charged(int value) const
        {
            AtomRow copy = *this;
            copy.charge = value;
            return copy;
        }
        AtomRow at(float xx, float yy, float zz = 0) const
        {
            AtomRow copy = *this;
            copy.has_xyz = true;
            copy.x = xx;
            copy.y = yy;
            copy.z = zz;
            return copy;
        }
    };

    // An element by its symbol ("C", "Cl").
    inline AtomRow atom(const char* symbol)
    {
        return AtomRow{Element::fromString(symbol), nullptr, 0, 0, false, 0, 0, 0};
    }
    // An atom by number; -1 is an atom without a single element.
    inline AtomRow atomNumber(int number)
    {
        return AtomRow{number, nullptr, 0, 0, false, 0, 0, 0};
    }
    inline AtomRow pseudoAtom(const char* label)
    {
        return AtomRow{120, label, 0, 0, false, 0, 0, 0};
    }
    // Bit k-1 of bits allows R-group k.
    inline AtomRow rsite(int bits)
    {
        return AtomRow{121, nullptr, bits, 0, false, 0, 0, 0};
    }
    inline AtomRow templateAtom(const char* name)
    {
        return AtomRow{122, name, 0, 0, false, 0, 0, 0};
    }

    struct BondRow
    {
        BondRow(int b, int e, int o, int dir = 0) : beg(b), end(e), order(o), direction(dir)
        {
        }

        int beg;
        int end;
        int order;
        int direction; // wedge code at beg, 0 for none
    };

    // Clears the molecule, then adds the atoms (indices 0, 1, ... in list
    // order) and the bonds; has_xyz is set when some atom has coordinates.
    template <typename M> void buildMolecule(M& mol, std::initializer_list<AtomRow> atoms, std::initializer_list<BondRow> bonds)
    {
        mol.clear();
        bool any_xyz = false;
        for (const AtomRow& desc : atoms)
        {
            int idx = mol.addAtom(desc.number);
            if (desc.number == 120)
                mol.setPseudoAtom(idx, desc.text);
            else if (desc.number == 122)
                mol.setTemplateAtom(idx, desc.text);
            else if (desc.number == 121)
                mol.setRSiteBits(idx, desc.rsite_bits);
            if (desc.charge != 0)
                mol.setAtomCharge(idx, desc.charge);
            if (desc.has_xyz)
            {
                mol.setAtomXyz(idx, desc.x, desc.y, desc.z);
                any_xyz = true;
            }
        }
        for (const BondRow& desc : bonds)
        {
            int idx = mol.addBond(desc.beg, desc.end, desc.order);
            if (desc.direction != 0)
                mol.setBondDirection(idx, desc.direction);
        }
        mol.has_xyz = any_xyz;
    }

    // The message of the toolkit error the call raises, or "no error".
    template <typename Call> std::string errorOf(Call call)
    {
        try
        {
            call();
        }
        catch (Exception& e)
        {
            return e.message();
        }
        return "no error";
    }

    // All characters of the array, terminating zero included.
    inline std::string text(const Array<char>& chars)
    {
        return std::string(chars.ptr(), chars.size());
    }

} // namespace test
} // namespace tarvic
