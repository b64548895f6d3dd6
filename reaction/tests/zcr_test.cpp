// The compact reaction container: its magic and flags, coordinates with and
// without stored wedges, the older form, and refused input.
#include <gtest/gtest.h>

#include "io/output.h"
#include "reaction/crf_saver.h"
#include "reaction/tests/reaction_test_util.h"
#include "reaction/zcr_loader.h"
#include "reaction/zcr_saver.h"

using namespace tarvic;
using namespace tarvic::reaction_test;

namespace
{

// Saves a reaction in the compact container under the four combinations of coordinates and
// directions, loads it back, and then feeds hand-made byte lists to the loader. Containers are
// compared as Bytes, so that header and record can be checked value by value. save() and load()
// wrap ZcrSaver and ZcrLoader, and loadDrawn() supplies two molecules with coordinates. save()
// keeps the atom order, which the comparisons by index rely on.
typedef std::vector<int> Bytes;

// The step through unsigned char keeps values at 0 to 255. Where char is signed, a byte of 225
// would otherwise come out as -31 and match no expected list.
Bytes bytesOf(const Array<char>& data)
{
    Bytes out;
    for (int i = 0; i < data.size(); i++)
        out.push_back((unsigned char)data[i]);
    return out;
}

// Alanine drawn in 2D with its wedge, as reactant and product.
void loadDrawn(Reaction& rxn)
{
    const char* alanine = "N[C@@H](C)C(=O)O |(0,1,;0,0,;-1,-0.5,;1,-0.5,;1,-1.5,;2,0,)|";
    // Clearing first makes the two molecules 0 and 1 on repeated use too, the indices that the
    // lines below and the tests count on.
    rxn.clear();
    addMolecule(rxn, REACTANT, alanine);
    addMolecule(rxn, PRODUCT, alanine);
    rxn.getMolecule(0).has_xyz = true;
    rxn.getMolecule(1).has_xyz = true;
}

void save(Reaction& rxn, bool xyz, bool dirs, Array<char>& buf)
{
    ArrayOutput out(buf);
    ZcrSaver saver(out);
    saver.save_xyz = xyz;
    saver.save_bond_dirs = dirs;
    // The molecules' own order, so that atoms can be compared by index.
    saver.save_ordering = true;
    saver.saveReaction(rxn);
}

void load(const Array<char>& buf, Reaction& rxn)
{
    BufferScanner scanner(buf);
    ZcrLoader(scanner).loadReaction(rxn);
}

std::vector<int> directions(Molecule& mol)
{
    std::vector<int> out;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        out.push_back(mol.getBondDirection(e));
    return out;
}

} // namespace

TEST(ZcrTest, OptionsAndFlags)
{
    Reaction rxn;
    loadDrawn(rxn);
    // A direction the stereocentre does not need, to tell stored from
    // re-marked wedges.
    Molecule& product = rxn.getMolecule(1);
    // Atoms 3 and 5 are the carboxyl carbon and its single-bonded oxygen, away from the
    // stereocentre at atom 1. Re-marking sets no wavy bond there, so finding one after loading
    // means that the direction was stored.
    product.setBondDirection(product.findEdgeIndex(3, 5), BOND_EITHER);

    // The reference for the case without options. It needs the same ordering setting as save(), or
    // the two records could differ for that reason alone.
    Array<char> plain_record;
    {
        ArrayOutput out(plain_record);
        CrfSaver saver(out);
        saver.save_ordering = true;
        saver.saveReaction(rxn);
    }

    struct Case
    {
        bool xyz;
        bool dirs;
        int flags;
    };
    for (const Case& c : {Case{false, false, 0}, Case{true, false, 1}, Case{true, true, 3}, Case{false, true, 2}})
    {
        SCOPED_TRACE(testing::Message() << c.xyz << c.dirs);
        Array<char> buf;
        save(rxn, c.xyz, c.dirs, buf);
        Bytes bytes = bytesOf(buf);
        ASSERT_GE(bytes.size(), 4u);
        // The fourth byte adds up the options, 1 for coordinates and 2 for directions, so both
        // together give 3.
        EXPECT_EQ(Bytes({'Z', 'R', '2', c.flags}), Bytes(bytes.begin(), bytes.begin() + 4));
        // With neither option the container is the four header bytes followed by exactly what
        // CrfSaver writes by itself.
        if (!c.xyz && !c.dirs)
        {
            EXPECT_EQ(bytesOf(plain_record), Bytes(bytes.begin() + 4, bytes.end()));
        }

        Reaction back;
        load(buf, back);
        ASSERT_EQ(2, back.count());
        EXPECT_EQ(describeUnordered(rxn), describeUnordered(back));
        Molecule& got = back.getMolecule(1);
        EXPECT_EQ(c.xyz, got.has_xyz);
        std::vector<int> dirs = directions(got);
        int wedges = (int)std::count(dirs.begin(), dirs.end(), BOND_UP) + (int)std::count(dirs.begin(), dirs.end(), BOND_DOWN);
        int wavy = (int)std::count(dirs.begin(), dirs.end(), BOND_EITHER);
        if (c.dirs)
        {
            // Stored directions stay as they were.
            EXPECT_EQ(1, wavy);
        }
        else
        {
            EXPECT_EQ(0, wavy);
            // Re-marked from the coordinates when they came without
            // directions; none otherwise.
            EXPECT_EQ(c.xyz ? 1 : 0, wedges);
        }
        if (c.xyz)
            for (int v = 0; v < got.vertexCount(); v++)
            {
                // Index v means the same atom in both molecules because the order was saved. The
                // coordinates have to agree within 0.01, not bit for bit.
                EXPECT_NEAR(product.getAtomXyz(v).x, got.getAtomXyz(v).x, 0.01);
                EXPECT_NEAR(product.getAtomXyz(v).y, got.getAtomXyz(v).y, 0.01);
            }
    }
}

// The older form: CMF version 1, whose repeating units have no subscript.
TEST(ZcrTest, OlderForm)
{
    Array<char> buf;
    // Given as bytes because ZcrSaver writes just the newer magic, so it cannot produce this
    // input.
    for (int b : {(int)'Z', (int)'C', (int)'R', 0, 1, 0, 1, 6, 225, 228, 1, 0, 0, 2, 224, 1})
        buf.push((char)b);
    Reaction rxn;
    load(buf, rxn);
    ASSERT_EQ(1, rxn.count());
    RepeatingUnit& unit = static_cast<RepeatingUnit&>(rxn.getMolecule(0).sgroups.getSGroup(0));
    EXPECT_STREQ("n", unit.subscript.ptr());
    EXPECT_EQ(2, unit.connectivity);
}

TEST(ZcrTest, RefusedInput)
{
    struct Case
    {
        Bytes bytes;
        const char* message;
    };
    // The short inputs each stop one stage later: within the magic, at the flags byte, and inside
    // the record after a complete header.
    const Case cases[] = {
        {{'X', 'Y', 'Z', 0, 0, 0, 1}, "ZCR loader: expected 'ZCR' or 'ZR2', got XYZ. Resave your reaction with new format."},
        {{'Z', 'R'}, "scanner: BufferScanner::read() error"},
        {{'Z', 'R', '2'}, "scanner: readByte(): end of buffer"},
        {{'Z', 'R', '2', 0, 1, 0}, "scanner: readByte(): end of buffer"},
    };
    for (const Case& c : cases)
    {
        Array<char> buf;
        for (int b : c.bytes)
            buf.push((char)b);
        Reaction rxn;
        loadDrawn(rxn);
        EXPECT_EQ(c.message, errorOf([&] { load(buf, rxn); }));
    }
    // A wrong magic leaves the reaction as it was.
    Array<char> bad;
    // The length is passed because the literal contains a zero byte.
    bad.copy("ZM2\0", 4);
    Reaction rxn;
    loadDrawn(rxn);
    EXPECT_NE("no error", errorOf([&] { load(bad, rxn); }));
    // The two molecules survive because the magic is compared before the record loader gets to see
    // the reaction.
    EXPECT_EQ(2, rxn.count());
}

TEST(ZcrTest, CheckVersion)
{
    struct Case
    {
        const char* prefix;
        bool accepted;
    };
    // Three characters decide, case included, and whatever follows is ignored. "ZC" fails because
    // its terminator is compared with the third letter.
    const Case cases[] = {{"ZCR", true}, {"ZR2", true}, {"ZR2rest", true}, {"ZCRX", true},
                          {"ZR1", false}, {"zcr", false}, {"ZM2", false}, {"ZC", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.prefix);
        EXPECT_EQ(c.accepted, ZcrSaver::checkVersion(c.prefix));
    }
}
