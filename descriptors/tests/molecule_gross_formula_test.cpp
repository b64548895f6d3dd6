// Gross formulas: counting with implicit and explicit hydrogens, special
// atoms and repeating units, the plain and Hill writers, reading formula
// text (with its bounds on counts) and the count comparisons.
#include "descriptors/molecule_gross_formula.h"

#include <gtest/gtest.h>

#include <string>

#include "base/cancellation_handler.h"
#include "formats/smiles_loader.h"
#include "molecule/dearomatizer.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_sgroups.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

void load(const std::string& smiles, Molecule& mol)
{
    BufferScanner scanner(smiles.c_str(), (int)smiles.size());
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

std::string plain(Molecule& mol)
{
    Array<int> counts;
    MoleculeGrossFormula::collect(mol, counts);
    Array<char> text;
    MoleculeGrossFormula::toString(counts, text, false);
    return text.ptr();
}

std::string hill(BaseMolecule& mol, bool rsites = false)
{
    std::unique_ptr<ObjArray<GrossFormulaUnit>> units = MoleculeGrossFormula::collect(mol);
    Array<char> text;
    MoleculeGrossFormula::toString_Hill(*units, text, rsites);
    return text.ptr();
}

std::string errorOf(const char* text)
{
    Array<int> counts;
    try
    {
        MoleculeGrossFormula::fromString(text, counts);
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "no error";
}

} // namespace

TEST(GrossFormulaTest, Writers)
{
    struct Case
    {
        const char* smiles;
        const char* plain;
        const char* hill;
    };
    const Case cases[] = {
        {"CCO", "C2 O H6", "C2 H6 O"},
        {"C", "C H4", "C H4"},
        {"[H]C([H])([H])[H]", "C H4", "C H4"},
        {"Cl", "Cl H", "Cl H"},
        {"BrC(Cl)N", "C N Cl Br H3", "C H3 Br Cl N"},
        {"[Na+].[Cl-]", "Na Cl", "Cl Na"},
        // Aromatic hydrogens are restored first.
        {"c1ccccc1", "C6 H6", "C6 H6"},
        {"c1cc[nH]c1", "C4 N H5", "C4 H5 N"},
        // Pseudo atoms count nothing, not even hydrogens.
        {"C*", "C H3", "C H3"},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        Molecule mol;
        load(c.smiles, mol);
        EXPECT_EQ(c.plain, plain(mol));
        EXPECT_EQ(c.hill, hill(mol));
    }

    // An empty unit list writes nothing at all.
    ObjArray<GrossFormulaUnit> none;
    Array<char> text;
    text.push('x');
    MoleculeGrossFormula::toString_Hill(none, text, false);
    EXPECT_EQ(0, text.size());
}

TEST(GrossFormulaTest, RSites)
{
    Molecule one, two;
    load("[*:1]", one);
    load("[*:1]C[*:2]", two);
    EXPECT_EQ(" R#", hill(one, true));
    EXPECT_EQ("", hill(one, false));
    EXPECT_EQ("C H2 R#2", hill(two, true));

    // A query counts its atoms of a definite element, no hydrogens.
    QueryMolecule query;
    BufferScanner scanner("C[C,N]O");
    SmilesLoader loader(scanner);
    loader.loadSMARTS(query);
    EXPECT_EQ("C O", hill(query));
}

TEST(GrossFormulaTest, RepeatingUnits)
{
    // The two middle carbons of butane as a repeating unit "n".
    Molecule mol;
    load("CCCC", mol);
    int idx = mol.sgroups.addSGroup(SGroup::SG_TYPE_SRU);
    RepeatingUnit& ru = static_cast<RepeatingUnit&>(mol.sgroups.getSGroup(idx));
    ru.atoms.push(1);
    ru.atoms.push(2);
    ru.subscript.readString("n", true);

    EXPECT_EQ("C2 H6(C2 H4)n", hill(mol));
    std::unique_ptr<ObjArray<GrossFormulaUnit>> units = MoleculeGrossFormula::collect(mol);
    Array<char> text;
    MoleculeGrossFormula::toString(*units, text, false);
    EXPECT_STREQ("C2 H6C2 H4", text.ptr());

    // The single count array counts the whole drawing.
    Array<int> counts;
    MoleculeGrossFormula::collect(mol, counts);
    EXPECT_EQ(122, counts.size());
    EXPECT_EQ(4, counts[6]);
    EXPECT_EQ(10, counts[1]);
}

TEST(GrossFormulaTest, Reading)
{
    Array<int> a, b, c;
    MoleculeGrossFormula::fromString("C2H6O", a);
    MoleculeGrossFormula::fromString("C2 H6 O", b);
    MoleculeGrossFormula::fromString(" C2 O H6 ", c);
    EXPECT_EQ(119, a.size());
    EXPECT_EQ(2, a[6]);
    EXPECT_EQ(6, a[1]);
    EXPECT_EQ(1, a[8]);
    EXPECT_TRUE(MoleculeGrossFormula::equal(a, b));
    EXPECT_TRUE(MoleculeGrossFormula::equal(a, c));

    // Repeated symbols add up; a blank may precede a count.
    MoleculeGrossFormula::fromString("C C 2Cl", a);
    EXPECT_EQ(3, a[6]);
    EXPECT_EQ(1, a[17]);

    MoleculeGrossFormula::fromString("C2147483647", a);
    EXPECT_EQ(2147483647, a[6]);

    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"Xq2", "element: fromString(): element Xq not supported"},
        {"C2 ?", "element: fromString(): element ? not supported"},
        {"C3000000000", "molecule gross formula: fromString(): count of C is too large"},
        {"C2000000000 C2000000000", "molecule gross formula: fromString(): count of C is too large"},
        {"H99999999999999999999999999", "molecule gross formula: fromString(): count of H is too large"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.error, errorOf(c.text));
    }
}

TEST(GrossFormulaTest, Comparisons)
{
    Molecule ethanol;
    load("CCO", ethanol);
    Array<int> molecule_counts, ch, cno;
    MoleculeGrossFormula::collect(ethanol, molecule_counts); // 122 slots
    MoleculeGrossFormula::fromString("C2 H6", ch);             // 119 slots
    MoleculeGrossFormula::fromString("C2 H6 N O", cno);

    // geq ignores what b lacks; leq fails on what a has and b lacks.
    EXPECT_TRUE(MoleculeGrossFormula::geq(molecule_counts, ch));
    EXPECT_FALSE(MoleculeGrossFormula::leq(molecule_counts, ch));
    EXPECT_TRUE(MoleculeGrossFormula::leq(molecule_counts, cno));
    EXPECT_FALSE(MoleculeGrossFormula::geq(molecule_counts, cno));
    EXPECT_FALSE(MoleculeGrossFormula::equal(molecule_counts, ch));
    Array<int> same;
    MoleculeGrossFormula::fromString("C2H6O", same);
    EXPECT_TRUE(MoleculeGrossFormula::equal(molecule_counts, same));
}

TEST(GrossFormulaTest, HydrogenRestorationStopsOnTimeout)
{
    // A brick-wall (honeycomb) sheet of aromatic carbons whose hydrogens are
    // unknown: restoring them runs through exponentially many Kekule forms
    // (eight columns already take seconds).
    const int rows = 6, columns = 12;
    Molecule sheet;
    for (int i = 0; i < rows * columns; i++)
        sheet.addAtom(6);
    // Nitrogens on the rim may carry a hydrogen or not.
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++)
            if (r == 0 || r == rows - 1 || c == 0 || c == columns - 1)
                sheet.resetAtom(r * columns + c, 7);
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++)
        {
            int v = r * columns + c;
            if (c + 1 < columns)
                sheet.addBond(v, v + 1, 4);
            if (r + 1 < rows && (r + c) % 2 == 0)
                sheet.addBond(v, v + columns, 4);
        }

    AutoCancellationHandler timeout(new TimeoutCancellationHandler(100));
    Array<int> counts;
    std::string error;
    try
    {
        MoleculeGrossFormula::collect(sheet, counts);
    }
    catch (CancellationError& e)
    {
        // The dearomatizer's own poll, or that of a step it runs.
        error = e.message();
    }
    catch (Exception& e)
    {
        error = std::string("other error: ") + e.message();
    }
    EXPECT_NE(std::string::npos, error.find("The operation timed out: 100 ms")) << error;
    EXPECT_EQ(std::string::npos, error.find("other error")) << error;
}
