// Highlighting calls of the core: the matched target of a substructure,
// SMARTS or tautomer search as a molfile, its bond-order mode and the
// coordinates of a stored target.
#include <gtest/gtest.h>

#include <string>

#include "formats/molfile_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "search_core/sulvo_core_c.h"
#include "search_core/sulvo_highlight_c.h"
#include "search_core/tests/core_session.h"
#include "search_core/tests/sulvo_fixture.h"

using namespace tarvic;

namespace
{

// Built on a session with a molecule context. The member is constructed before the constructor
// body runs, so the defaults are configured in the session it selected, and they last as long as
// this object.
struct HighlightSession
{
    HighlightSession()
    {
        configureMoleculeDefaults();
    }
    ScopedCoreSession session;
};

// Passes the length explicitly and returns the core's own result, which the tests compare with 1
// for a match.
int matchText(const std::string& target)
{
    return sulvoMatchTarget(target.data(), (int)target.size());
}

// The highlighted target read back; fails the test when there is none.
void highlighted(Molecule& mol)
{
    // The assertion needs a function returning void, so the molecule comes back through the
    // parameter. A failure leaves only this helper: the caller goes on with a molecule into which
    // nothing was loaded.
    const char* molfile = sulvoGetHightlightedMolecule();
    ASSERT_NE(nullptr, molfile) << vorzoGetError();
    BufferScanner scanner(molfile);
    MolfileLoader(scanner).loadMolecule(mol);
}

// Atoms and bonds count highlighted ones only, while double_bonds counts those of the whole
// molecule, highlighted or not. That number tells a Kekule ring from an aromatic one: benzene
// gives 3 in the first form and 0 in the second.
struct Marks
{
    int atoms = 0;
    int bonds = 0;
    int double_bonds = 0;
};

Marks marksOf(Molecule& mol)
{
    Marks marks;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        marks.atoms += mol.isAtomHighlighted(v) ? 1 : 0;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        marks.bonds += mol.isBondHighlighted(e) ? 1 : 0;
        marks.double_bonds += mol.getBondOrder(e) == 2 ? 1 : 0;
    }
    return marks;
}

// The compact record and coordinate block the index stores for a row.
void storedRecordOf(const std::string& row, std::string& cmf, std::string& xyz)
{
    // One record goes through an indexing run of its own: begin, hand over the row, process, read
    // the result, end. If a step fails, the helper returns early and leaves cmf and xyz as they
    // were.
    ASSERT_EQ(1, vorzoIndexBegin()) << vorzoGetError();
    vorzoSetIndexRecordData(1, row.data(), (int)row.size());
    ASSERT_EQ(1, sulvoIndexProcessSingleRecord()) << vorzoGetWarning() << vorzoGetError();
    // The prepared record is read while the run is still open; the strings are then copied from
    // this local after it has ended.
    PreparedMolecule prepared = readPrepared();
    vorzoIndexEnd();
    cmf = prepared.cmf;
    xyz = prepared.xyz;
}

// Toluene drawn with its methyl carbon at x = 7.
const std::string DRAWN_TOLUENE = "\n  program\n\n  7  7  0  0  0  0  0  0  0  0999 V2000\n"
                                  "    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                                  "    0.0000    1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                                  "   -1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                                  "   -1.2990   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                                  "    0.0000   -1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                                  "    1.2990   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                                  "    7.0000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                                  "  1  2  2  0\n  2  3  1  0\n  3  4  2  0\n  4  5  1  0\n  5  6  2  0\n"
                                  "  6  1  1  0\n  1  7  1  0\nM  END\n";

} // namespace

TEST(SulvoHighlightCalls, SubstructureMatchIsHighlighted)
{
    HighlightSession session;
    for (const char* type : {"SUB", "SMARTS"})
    {
        SCOPED_TRACE(type);
        ASSERT_EQ(1, sulvoSetupMatch(type, "c1ccccc1", "")) << vorzoGetError();
        // The methyl is atom 0 and the ring atoms are 1 to 6. Of the seven bonds, the one joining
        // methyl and ring stays unmarked, which leaves six.
        ASSERT_EQ(1, matchText("Cc1ccccc1"));
        Molecule target;
        highlighted(target);
        Marks marks = marksOf(target);
        EXPECT_EQ(6, marks.atoms);
        EXPECT_EQ(6, marks.bonds);
        // The methyl is not part of the match.
        EXPECT_FALSE(target.isAtomHighlighted(0));
        // Drawn without coordinates, the target is laid out.
        EXPECT_TRUE(BaseMolecule::hasCoord(target));
        // No mode was set here, so the ring comes back without bonds of order 2.
        EXPECT_EQ(0, marks.double_bonds);
    }
}

TEST(SulvoHighlightCalls, ModeKeepsTheTargetsOwnBondOrders)
{
    HighlightSession session;
    struct Case
    {
        bool mode_before_setup;
        int mode;
        int double_bonds;
    };
    // The target is toluene written with three double bonds. Mode 1 set after the setup returns
    // all 3; mode 0 returns the ring without any.
    const Case cases[] = {
        {false, 1, 3},
        {false, 0, 0},
        // The setup switches the mode off again.
        {true, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode_before_setup << " " << c.mode);
        if (c.mode_before_setup)
        {
            // The mode is refused until a search has been set up, so a throwaway query comes
            // first. The real setup below then replaces it.
            ASSERT_EQ(1, sulvoSetupMatch("SUB", "C", ""));
            ASSERT_EQ(1, sulvoSetHightlightingMode(c.mode));
        }
        ASSERT_EQ(1, sulvoSetupMatch("SUB", "c1ccccc1", "")) << vorzoGetError();
        if (!c.mode_before_setup)
        {
            ASSERT_EQ(1, sulvoSetHightlightingMode(c.mode)) << vorzoGetError();
        }
        ASSERT_EQ(1, matchText("CC1=CC=CC=C1"));
        Molecule target;
        highlighted(target);
        Marks marks = marksOf(target);
        EXPECT_EQ(c.double_bonds, marks.double_bonds);
        // The mode changes bond orders only: the same six ring atoms are marked in every case.
        EXPECT_EQ(6, marks.atoms);
    }
}

TEST(SulvoHighlightCalls, TautomerMatchIsHighlighted)
{
    HighlightSession session;
    ASSERT_EQ(1, vorzoAddTautomerRule(1, "N,O,P,S,As,Se,Sb,Te", "N,O,P,S,As,Se,Sb,Te"));
    ASSERT_EQ(1, vorzoAddTautomerRule(2, "0C", "N,O,P,S"));
    ASSERT_EQ(1, vorzoAddTautomerRule(3, "1C", "N,O"));
    ASSERT_EQ(1, vorzoTautomerRulesReady(0, nullptr, nullptr)) << vorzoGetError();

    // The query is an enol and the target below a ketone, so they meet only as tautomers. The
    // options name the rules by the numbers they were added under.
    ASSERT_EQ(1, sulvoSetupMatch("SUB", "CC(O)=C", "TAU R1 R2 R3")) << vorzoGetError();
    ASSERT_EQ(1, sulvoSetHightlightingMode(1)) << vorzoGetError();
    ASSERT_EQ(1, matchText("CCC(C)=O")) << vorzoGetWarning();
    Molecule target;
    highlighted(target);
    // The carbonyl carbon, its oxygen and both carbon neighbours match the four query atoms; the
    // end carbon of the ethyl group, the fifth atom, stays unmarked.
    EXPECT_EQ(4, marksOf(target).atoms);
    // A stored target's coordinates are a substructure search's only.
    EXPECT_EQ(-2, sulvoLoadTargetBinaryXyz("", 0));
    EXPECT_EQ("core: Invalid search type", coreError());
}

TEST(SulvoHighlightCalls, StoredTargetTakesItsCoordinatesLater)
{
    HighlightSession session;
    std::string cmf, xyz;
    storedRecordOf(DRAWN_TOLUENE, cmf, xyz);
    // Also catches a failure inside the helper, which would leave the block empty.
    ASSERT_FALSE(xyz.empty());

    ASSERT_EQ(1, sulvoSetupMatch("SUB", "c1ccccc1", "")) << vorzoGetError();
    // Matched without coordinates, as null and length 0; the next call supplies them before the
    // highlighted molfile is requested.
    ASSERT_EQ(1, sulvoMatchTargetBinary(cmf.data(), (int)cmf.size(), nullptr, 0)) << vorzoGetWarning();
    ASSERT_EQ(1, sulvoLoadTargetBinaryXyz(xyz.data(), (int)xyz.size())) << vorzoGetError();
    Molecule target;
    highlighted(target);
    EXPECT_EQ(6, marksOf(target).atoms);
    // The search runs over all atoms because it does not rely on the stored record keeping the
    // drawing's atom order. The value 7 is exact in a float, so equality can be used.
    bool drawn_methyl = false;
    for (int v = target.vertexBegin(); v != target.vertexEnd(); v = target.vertexNext(v))
        drawn_methyl = drawn_methyl || target.getAtomXyz(v).x == 7.0f;
    EXPECT_TRUE(drawn_methyl) << "the stored coordinates, not a new layout";

    // Null data with a nonzero length is an error, even though the current target came from a
    // stored record.
    EXPECT_EQ(-2, sulvoLoadTargetBinaryXyz(nullptr, 4));
    EXPECT_NE("", coreError());

    // A text target matched next has no stored coordinates to take: the
    // earlier record's block must not land on it.
    ASSERT_EQ(1, matchText("Cc1ccccc1C")) << vorzoGetWarning();
    EXPECT_EQ(-2, sulvoLoadTargetBinaryXyz(xyz.data(), (int)xyz.size()));
    EXPECT_NE("", coreError());
}

TEST(SulvoHighlightCalls, SearchesWithoutHighlighting)
{
    HighlightSession session;
    // Before any setup.
    EXPECT_EQ(-2, sulvoLoadTargetBinaryXyz("", 0));
    // With nothing set up the message differs from the one in the loop below, where a search
    // exists but is of a type that takes no coordinates.
    EXPECT_EQ("core: Undefined search type", coreError());
    EXPECT_EQ(-2, sulvoSetHightlightingMode(1));
    EXPECT_EQ("core: Unsupported search type in sulvoSetHightlightingMode", coreError());

    struct Case
    {
        const char* type;
        const char* query;
        const char* options;
    };
    // Each type needs a query and options it accepts, since the setup has to succeed before the
    // highlighting calls can be refused for their type.
    const Case cases[] = {
        {"EXACT", "CCO", ""},
        {"SIM", "CCO", "tanimoto"},
        {"GROSS", "= C2 H6 O", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        ASSERT_EQ(1, sulvoSetupMatch(c.type, c.query, c.options)) << vorzoGetError();
        EXPECT_EQ(-2, sulvoSetHightlightingMode(1));
        EXPECT_EQ("core: Unsupported search type in sulvoSetHightlightingMode", coreError());
        // This call returns a pointer, so its failure shows as null where the others return -2.
        EXPECT_EQ(nullptr, sulvoGetHightlightedMolecule());
        EXPECT_EQ("core: Unsupported search type in sulvoGetHightlightedMolecule", coreError());
        EXPECT_EQ(-2, sulvoLoadTargetBinaryXyz("", 0));
        EXPECT_EQ("core: Invalid search type", coreError());
    }
}

TEST(SulvoHighlightCalls, NeedAMoleculeSearchContext)
{
    // The missing context is reported ahead of any complaint about the search type, though no
    // search was set up either.
    ScopedCoreSession without_context(false);
    EXPECT_EQ(-2, sulvoSetHightlightingMode(1));
    EXPECT_EQ("core: sulvo_context not set", coreError());
    EXPECT_EQ(nullptr, sulvoGetHightlightedMolecule());
    EXPECT_EQ("core: sulvo_context not set", coreError());
}
