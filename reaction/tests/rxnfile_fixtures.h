// Rxnfile texts for the tests: V2000 molfiles and V3000 connection tables
// written from small atom and bond lists, and the reaction frame around them.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace tarvic
{
namespace rxnfile_test
{

// The fixtures fill these rows by position in braces, so a change in field order changes their
// meaning without a compile error wherever the types still match. The hydrogen count reaches V2000
// text only; ctab3000 does not write it.
struct AtomRow
{
    const char* symbol;
    int aam;
    int inversion;
    int hcount; // the V2000 hydrogen-count field, a query feature
};

struct BondRow
{
    int beg; // from 1
    int end;
    int order;
    int reacting_center;
};

// Bond ends are positions in the atom list counted from 1. The writers print them unchecked, so a
// row can also name an atom that does not exist.
struct MolParts
{
    std::vector<AtomRow> atoms;
    std::vector<BondRow> bonds;
};

// The attribute sits on a separate declaration because GCC does not accept it in this position on
// a definition. It makes the compiler check the arguments against the format.
inline std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
inline std::string format(const char* fmt, ...)
{
    // Text beyond 511 characters is cut off, so this is meant for single short rows; names and
    // line ends are added outside it.
    char buf[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(buf, sizeof(buf), fmt, args);
    va_end(args);
    return buf;
}

// A complete V2000 molfile, lines ended by eol.
inline std::string molfile2000(const MolParts& mol, const char* eol = "\n")
{
    // The last two line ends close the program line and then add the empty comment line, which
    // completes the three-line header.
    std::string out = std::string("name") + eol + "  -TEST-" + eol + eol;
    // V2000 fields are found by column, so a count above 999 would widen its field and shift the
    // ones after it.
    out += format("%3d%3d  0  0  0  0  0  0  0  0999 V2000", (int)mol.atoms.size(), (int)mol.bonds.size()) + eol;
    int i = 0;
    for (const AtomRow& a : mol.atoms)
    {
        // Atoms are laid out along x, 1.5 apart. Of the twelve numbers after the symbol, the
        // hydrogen count is the fourth, the map number the tenth and the inversion mark the
        // eleventh.
        out += format("%10.4f%10.4f%10.4f %-3s%2d%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d", 1.5 * i++, 0.0, 0.0, a.symbol, 0, 0, 0,
                      a.hcount, 0, 0, 0, 0, 0, a.aam, a.inversion, 0) +
               eol;
    }
    for (const BondRow& b : mol.bonds)
        out += format("%3d%3d%3d%3d%3d%3d%3d", b.beg, b.end, b.order, 0, 0, 0, b.reacting_center) + eol;
    out += std::string("M  END") + eol;
    return out;
}

// A bare V3000 connection table.
inline std::string ctab3000(const MolParts& mol, const char* eol = "\n")
{
    std::string out = std::string("M  V30 BEGIN CTAB") + eol;
    out += format("M  V30 COUNTS %d %d 0 0 0", (int)mol.atoms.size(), (int)mol.bonds.size()) + eol;
    out += std::string("M  V30 BEGIN ATOM") + eol;
    int i = 0;
    for (const AtomRow& a : mol.atoms)
    {
        out += format("M  V30 %d %s %.4f 0 0 %d", i + 1, a.symbol, 1.5 * i, a.aam);
        // A zero mark is left out, unlike in the V2000 row, where every column must be filled.
        if (a.inversion != 0)
            out += format(" INVRET=%d", a.inversion);
        out += eol;
        i++;
    }
    out += std::string("M  V30 END ATOM") + eol;
    if (!mol.bonds.empty())
    {
        out += std::string("M  V30 BEGIN BOND") + eol;
        int k = 0;
        for (const BondRow& b : mol.bonds)
        {
            // V3000 puts the bond order before the two ends, while the V2000 row has it after
            // them.
            out += format("M  V30 %d %d %d %d", ++k, b.order, b.beg, b.end);
            if (b.reacting_center != 0)
                out += format(" RXCTR=%d", b.reacting_center);
            out += eol;
        }
        out += std::string("M  V30 END BOND") + eol;
    }
    // No "M  END" follows here, because rxnfile3000 writes a single one after all the tables.
    out += std::string("M  V30 END CTAB") + eol;
    return out;
}

struct RxnParts
{
    std::string name;
    std::vector<MolParts> reactants, products, catalysts;
};

// The counts line is copied as given and need not agree with the number of "$MOL" sections that
// follow.
inline std::string rxnfile2000WithCounts(const RxnParts& rxn, const std::string& counts, const char* eol = "\n")
{
    std::string out = std::string("$RXN") + eol + rxn.name + eol + "  -TEST-" + eol + eol + counts + eol;
    // Catalysts come last in the file, whereas a reaction SMILES has them between reactants and
    // products.
    for (const auto* side : {&rxn.reactants, &rxn.products, &rxn.catalysts})
        for (const MolParts& mol : *side)
            out += std::string("$MOL") + eol + molfile2000(mol, eol);
    return out;
}

inline std::string rxnfile2000(const RxnParts& rxn, const char* eol = "\n")
{
    // The third count appears only when there are catalysts: two reactants and one product give "
    // 2  1".
    std::string counts = rxn.catalysts.empty() ? format("%3d%3d", (int)rxn.reactants.size(), (int)rxn.products.size())
                                               : format("%3d%3d%3d", (int)rxn.reactants.size(),
                                                        (int)rxn.products.size(), (int)rxn.catalysts.size());
    return rxnfile2000WithCounts(rxn, counts, eol);
}

inline std::string rxnfile3000(const RxnParts& rxn, const char* eol = "\n")
{
    std::string out = std::string("$RXN V3000") + eol + rxn.name + eol + "  -TEST-" + eol + eol;
    if (rxn.catalysts.empty())
        out += format("M  V30 COUNTS %d %d", (int)rxn.reactants.size(), (int)rxn.products.size()) + eol;
    else
        out += format("M  V30 COUNTS %d %d %d", (int)rxn.reactants.size(), (int)rxn.products.size(),
                      (int)rxn.catalysts.size()) +
               eol;
    const char* names[] = {"REACTANT", "PRODUCT", "AGENT"};
    const std::vector<MolParts>* sides[] = {&rxn.reactants, &rxn.products, &rxn.catalysts};
    for (int s = 0; s < 3; s++)
    {
        // Only the agent block is optional. An empty reactant or product side still gets its BEGIN
        // and END lines.
        if (s == 2 && rxn.catalysts.empty())
            break;
        out += format("M  V30 BEGIN %s", names[s]) + eol;
        for (const MolParts& mol : *sides[s])
            out += ctab3000(mol, eol);
        out += format("M  V30 END %s", names[s]) + eol;
    }
    out += std::string("M  END") + eol;
    return out;
}

// Methane, water, methanol with mapping numbers, and ethyl chloride.
inline MolParts methane()
{
    return {{{"C", 1, 0, 0}}, {}};
}

inline MolParts water()
{
    return {{{"O", 2, 0, 0}}, {}};
}

inline MolParts methanol()
{
    // Map numbers 1 and 2 pair these atoms with the carbon of methane() and the oxygen of water(),
    // so the three form a mapped reaction. In V3000 text the marks appear as INVRET=1 on the
    // carbon and RXCTR=4 on the bond.
    return {{{"C", 1, 1, 0}, {"O", 2, 0, 0}}, {{1, 2, 1, 4}}};
}

inline MolParts chloroethane()
{
    // Here the atoms are unmapped, and the marks sit on the second carbon and the second bond, so
    // a reader that shifts rows by one would be noticed.
    return {{{"C", 0, 0, 0}, {"C", 0, 2, 0}, {"Cl", 0, 0, 0}}, {{1, 2, 1, 0}, {2, 3, 1, 8}}};
}

} // namespace rxnfile_test
} // namespace tarvic
