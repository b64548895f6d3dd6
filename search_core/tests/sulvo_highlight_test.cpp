// Highlighted output of the molecule searchers.
#include <gtest/gtest.h>

#include <string>

#include "formats/canonical_smiles_saver.h"
#include "formats/molfile_loader.h"
#include "formats/smiles_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "search_core/sulvo_highlight.h"

using namespace tarvic;
using vorzo_core::writeHighlightedMolfile;
using vorzo_core::writeHighlightedSmiles;

namespace
{
void loadSmiles(const char* smiles, Molecule& mol)
{
    BufferScanner scanner(smiles);
    SmilesLoader(scanner).loadMolecule(mol);
}

// Canonical text does not depend on atom numbering or coordinates, so two equal strings mean the
// same structure with the same stereo configuration.
std::string canonical(Molecule& mol)
{
    Array<char> out;
    ArrayOutput output(out);
    CanonicalSmilesSaver(output).saveMolecule(mol);
    return std::string(out.ptr(), out.size());
}

void loadMolfile(const Array<char>& text, Molecule& mol)
{
    BufferScanner scanner(text);
    MolfileLoader(scanner).loadMolecule(mol);
}

// Toluene aromatized as a searcher prepares a target, its ring highlighted
// as a match of benzene leaves it; the orders from before aromatization.
void matchedToluene(Molecule& mol, Array<int>& orders)
{
    // Atom 0 is the methyl carbon and atoms 1 to 6 are the ring; the loops below and the
    // expectations of the tests rely on this numbering.
    loadSmiles("CC1=CC=CC=C1", mol);
    // The orders must be saved before aromatization, which overwrites the alternating single and
    // double bonds of the ring.
    Molecule::saveBondOrders(mol, orders);
    mol.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
    for (int v = 1; v <= 6; v++)
        mol.highlightAtom(v);
    // Of the seven bonds only the methyl one touches atom 0, so this leaves the six ring bonds
    // highlighted.
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (mol.getEdge(e).beg != 0 && mol.getEdge(e).end != 0)
            mol.highlightBond(e);
}
} // namespace

TEST(SulvoHighlight, MolfileKeepsTheMatchAndGetsALayout)
{
    Molecule target;
    Array<int> orders;
    matchedToluene(target, orders);
    Array<char> out;
    writeHighlightedMolfile(target, nullptr, out);

    Molecule read;
    loadMolfile(out, read);
    // The highlight is checked by atom index, so this also requires that atoms keep their order
    // through the molfile.
    EXPECT_FALSE(read.isAtomHighlighted(0));
    for (int v = 1; v <= 6; v++)
        EXPECT_TRUE(read.isAtomHighlighted(v)) << v;
    int highlighted_bonds = 0;
    for (int e = read.edgeBegin(); e != read.edgeEnd(); e = read.edgeNext(e))
        highlighted_bonds += read.isBondHighlighted(e) ? 1 : 0;
    EXPECT_EQ(6, highlighted_bonds);
    // The target came from SMILES text without coordinates, so any found here were made while
    // writing.
    EXPECT_TRUE(BaseMolecule::hasCoord(read));
    // Without the kept orders the target is written aromatic.
    for (int e = read.edgeBegin(); e != read.edgeEnd(); e = read.edgeNext(e))
    {
        if (read.isBondHighlighted(e))
        {
            // Bond type 4 is the molfile's aromatic bond.
            EXPECT_EQ(4, read.getBondOrder(e)) << e;
        }
    }
}

TEST(SulvoHighlight, KeptBondOrdersComeBack)
{
    Molecule target;
    Array<int> orders;
    matchedToluene(target, orders);
    Array<char> out;
    writeHighlightedMolfile(target, &orders, out);
    Molecule read;
    loadMolfile(out, read);
    int doubles = 0;
    // The count runs over all seven bonds; the methyl bond is single, so three doubles are exactly
    // one Kekule form of the ring.
    for (int e = read.edgeBegin(); e != read.edgeEnd(); e = read.edgeNext(e))
        doubles += read.getBondOrder(e) == 2 ? 1 : 0;
    EXPECT_EQ(3, doubles);
    EXPECT_TRUE(read.isAtomHighlighted(3));

    Molecule smiles_target;
    matchedToluene(smiles_target, orders);
    // The buffer still holds the molfile from above, so the comparison below also requires the
    // writer to replace its contents, not append.
    writeHighlightedSmiles(smiles_target, &orders, out);
    // Atom 0 and bond 0, the methyl group and its bond, are absent from both highlight lists.
    EXPECT_EQ("CC1C=CC=CC=1 |ha:1,2,3,4,5,6,hb:1,2,3,4,5,6|", std::string(out.ptr(), out.size()));
}

TEST(SulvoHighlight, OrdersOfAnotherTargetAreIgnored)
{
    Molecule target;
    Array<int> orders;
    matchedToluene(target, orders);
    Array<int> short_orders;
    // One order cannot describe the target's seven bonds, so the ring is expected in its aromatic,
    // lower-case form.
    short_orders.push(1);
    Array<char> out;
    writeHighlightedSmiles(target, &short_orders, out);
    EXPECT_EQ("Cc1ccccc1 |ha:1,2,3,4,5,6,hb:1,2,3,4,5,6|", std::string(out.ptr(), out.size()));
}

TEST(SulvoHighlight, DrawnTargetKeepsItsCoordinates)
{
    Molecule target;
    loadSmiles("CCO |(1.5,2,0;3,2,0;4.5,2,0)|", target);
    target.highlightAtom(2);
    Array<char> out;
    writeHighlightedMolfile(target, nullptr, out);
    Molecule read;
    loadMolfile(out, read);
    // The x values 1.5 and 4.5 are those of the input text; a fresh layout or a rescaling would
    // change them.
    EXPECT_FLOAT_EQ(1.5f, read.getAtomXyz(0).x);
    EXPECT_FLOAT_EQ(4.5f, read.getAtomXyz(2).x);
    EXPECT_TRUE(read.isAtomHighlighted(2));
}

TEST(SulvoHighlight, LaidOutTargetKeepsItsStereo)
{
    // Read from SMILES, a centre has no wedge until the layout's
    // coordinates exist and the centre marks its bonds again; a trans
    // double bond of a large ring and a bridgehead's wedge need the drawing
    // checked.
    for (const char* smiles : {"C[C@H](N)C(=O)O", "C[C@@H](N)C(=O)O", "C1CCC/C=C/CC1",
                               "S1(=O)(=O)[C@H]2[C@H](O)CC[C@@H]1C=CC2"})
    {
        SCOPED_TRACE(smiles);
        Molecule target;
        loadSmiles(smiles, target);
        target.highlightAtom(1);
        // Taken before the write, so the comparison does not depend on anything the writer does to
        // the target.
        std::string before = canonical(target);
        Array<char> out;
        writeHighlightedMolfile(target, nullptr, out);
        Molecule read;
        loadMolfile(out, read);
        // Both alanine enantiomers are in the list, so a lost wedge fails either one and a wedge
        // always drawn the same way fails one of them.
        EXPECT_EQ(before, canonical(read));
    }
}
