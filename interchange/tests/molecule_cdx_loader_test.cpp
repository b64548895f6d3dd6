// MoleculeCdxLoader: the document header, node and bond properties, the
// objects skipped and entered, abbreviation nodes expanded through their
// connection points, stereo from wedges, the errors and the nesting limit.
#include "interchange/molecule_cdx_loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "formats/canonical_smiles_saver.h"
#include "formats/molfile_saver.h"
#include "formats/smiles_loader.h"
#include "interchange/inchi_wrapper.h"
#include "interchange/tests/cdx_stream.h"
#include "interchange/tests/rdkit_smiles.h"
#include "io/output.h"
#include "io/scanner.h"
#include "layout/molecule_layout.h"
#include "molecule/molecule.h"

using namespace tarvic;
using cdx_test::CdxStream;

namespace
{

const int FRAGMENT = 0x8003;
const int NODE = 0x8004;
const int BOND = 0x8005;
const float F = 5.382972e-7f;

void load(const std::string& bytes, Molecule& mol, bool ignore_bad_valence = false)
{
    BufferScanner scanner(bytes.data(), (int)bytes.size());
    MoleculeCdxLoader loader(scanner);
    loader.ignore_bad_valence = ignore_bad_valence;
    loader.loadMolecule(mol);
}

std::string errorOf(const std::string& bytes)
{
    try
    {
        Molecule mol;
        load(bytes, mol);
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "(no error)";
}

// Carbon (id 1) at (1000, 2000) and oxygen (id 2) at (-3000, 0), a double
// bond between them.
std::string carbonylFragment()
{
    return CdxStream()
        .object(FRAGMENT, 100)
        .atom(1, 6, 1000, 2000)
        .atom(2, 8, -3000, 0)
        .bond(3, 1, 2, 2)
        .end()
        .bytes;
}

// Two nodes (C id 1, N id 2) and one bond with the given extra properties.
std::string pairWithBond(const CdxStream& bond_props)
{
    return CdxStream()
        .object(FRAGMENT, 100)
        .atom(1, 6)
        .atom(2, 7, 1000000)
        .object(BOND, 3)
        .prop32(0x0604, 1)
        .prop32(0x0605, 2)
        .raw(bond_props.bytes)
        .end()
        .end()
        .bytes;
}

// One node with the given extra properties.
std::string nodeWith(const CdxStream& props)
{
    return CdxStream().object(FRAGMENT, 100).object(NODE, 1).raw(props.bytes).end().end().bytes;
}

} // namespace

TEST(MoleculeCdxLoaderTest, MinimalFragmentWithAndWithoutHeader)
{
    const std::string fragment = carbonylFragment();
    for (const std::string& bytes : {fragment, CdxStream().header().bytes + fragment})
    {
        SCOPED_TRACE(bytes.size());
        Molecule mol;
        load(bytes, mol);
        ASSERT_EQ(2, mol.vertexCount());
        ASSERT_EQ(1, mol.edgeCount());
        EXPECT_EQ(6, mol.getAtomNumber(0));
        EXPECT_EQ(8, mol.getAtomNumber(1));
        EXPECT_EQ(2, mol.getBondOrder(0));
        EXPECT_EQ(0, mol.getEdge(0).beg);
        EXPECT_FLOAT_EQ(1000 * F, mol.getAtomXyz(0).x);
        // The page's y grows downwards, the molecule's upwards.
        EXPECT_FLOAT_EQ(-2000 * F, mol.getAtomXyz(0).y);
        EXPECT_FLOAT_EQ(-3000 * F, mol.getAtomXyz(1).x);
        EXPECT_EQ(0.0f, mol.getAtomXyz(1).z);
        EXPECT_TRUE(mol.has_xyz);
    }
    EXPECT_FLOAT_EQ(F, MoleculeCdxLoader::COORDINATE_FACTOR);
}

TEST(MoleculeCdxLoaderTest, HeaderIsLookedForInEightBytesOrMore)
{
    // Seven bytes: one property of three bytes, read as an item.
    Molecule mol;
    load(CdxStream().prop(0x0001, "abc").bytes, mol);
    EXPECT_EQ(0, mol.vertexCount());
    // A header cut short after its magic is an error of the stream.
    EXPECT_NE(std::string::npos, errorOf("VjCD0100" + std::string(5, '\0')).find("skip() passes after end of buffer"));
}

TEST(MoleculeCdxLoaderTest, NodeDefaults)
{
    Molecule mol;
    load(CdxStream().object(FRAGMENT, 100).object(NODE, 1).end().end().bytes, mol);
    ASSERT_EQ(1, mol.vertexCount());
    EXPECT_EQ(6, mol.getAtomNumber(0));
    EXPECT_EQ(0, mol.getAtomCharge(0));
    EXPECT_EQ(0, mol.getAtomIsotope(0));
    EXPECT_EQ(0, mol.getAtomRadical(0));
    EXPECT_EQ(4, mol.getImplicitH(0));
    EXPECT_EQ(0.0f, mol.getAtomXyz(0).x);
    EXPECT_EQ(0.0f, mol.getAtomXyz(0).y);
}

TEST(MoleculeCdxLoaderTest, NodeProperties)
{
    struct Case
    {
        const char* name;
        CdxStream props;
        std::function<void(Molecule&)> check;
    };
    const Case cases[] = {
        {"one-byte charge", CdxStream().prop8(0x0421, 0xFF), [](Molecule& m) { EXPECT_EQ(-1, m.getAtomCharge(0)); }},
        {"four-byte charge", CdxStream().prop32(0x0421, -70000),
         [](Molecule& m) { EXPECT_EQ(-70000, m.getAtomCharge(0)); }},
        {"isotope", CdxStream().prop16(0x0420, 13), [](Molecule& m) { EXPECT_EQ(13, m.getAtomIsotope(0)); }},
        {"radical", CdxStream().prop8(0x0422, 2), [](Molecule& m) { EXPECT_EQ(2, m.getAtomRadical(0)); }},
        {"3D position z, y, x",
         CdxStream().prop(0x0201, CdxStream::le(30, 4) + CdxStream::le(20, 4) + CdxStream::le(10, 4)),
         [](Molecule& m) {
             EXPECT_FLOAT_EQ(10 * F, m.getAtomXyz(0).x);
             EXPECT_FLOAT_EQ(-20 * F, m.getAtomXyz(0).y);
             EXPECT_FLOAT_EQ(30 * F, m.getAtomXyz(0).z);
         }},
        // Fixed-width values take their width whatever the length word says.
        {"element under a zero length word", CdxStream().prop(0x0402, 0, CdxStream::le(7, 2)),
         [](Molecule& m) { EXPECT_EQ(7, m.getAtomNumber(0)); }},
        {"unknown property skipped by its length", CdxStream().prop(0x0777, "xyz").prop16(0x0402, 9),
         [](Molecule& m) { EXPECT_EQ(9, m.getAtomNumber(0)); }},
        {"node type other than element", CdxStream().prop16(0x0400, 12),
         [](Molecule& m) { EXPECT_EQ(0, m.vertexCount()); }},
        // A group inside a node is read as the node's own items.
        {"group inside the node", CdxStream().object(0x8002, 50).prop16(0x0402, 16),
         [](Molecule& m) { EXPECT_EQ(16, m.getAtomNumber(0)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Molecule mol;
        load(nodeWith(c.props), mol);
        c.check(mol);
    }
}

TEST(MoleculeCdxLoaderTest, BondProperties)
{
    struct Case
    {
        const char* name;
        CdxStream props;
        int begin_element;
        int direction;
        int order;
    };
    const Case cases[] = {
        {"plain", CdxStream(), 6, 0, 1},
        {"double", CdxStream().prop16(0x0600, 2), 6, 0, 2},
        {"triple", CdxStream().prop16(0x0600, 4), 6, 0, 3},
        {"aromatic", CdxStream().prop16(0x0600, 0x80), 6, 0, 4},
        {"other order", CdxStream().prop16(0x0600, 3), 6, 0, 1},
        {"wedge down at begin", CdxStream().prop16(0x0601, 3), 6, 2, 1},
        {"wedge down at end", CdxStream().prop16(0x0601, 4), 7, 2, 1},
        {"wedge up at begin", CdxStream().prop16(0x0601, 6), 6, 1, 1},
        {"wedge up at end", CdxStream().prop16(0x0601, 7), 7, 1, 1},
        {"either", CdxStream().prop16(0x0601, 8), 6, 3, 1},
        {"other display", CdxStream().prop16(0x0601, 1), 6, 0, 1},
        {"bytes read and not applied", CdxStream().prop8(0x060A, 1).prop8(0x0805, 1).prop16(0x0600, 2), 6, 0, 2},
        {"nested object skipped", CdxStream().object(0x8006, 9).prop16(0x0600, 4).end(), 6, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Molecule mol;
        load(pairWithBond(c.props), mol);
        ASSERT_EQ(1, mol.edgeCount());
        EXPECT_EQ(c.begin_element, mol.getAtomNumber(mol.getEdge(0).beg));
        EXPECT_EQ(c.direction, mol.getBondDirection(0));
        EXPECT_EQ(c.order, mol.getBondOrder(0));
    }
}

TEST(MoleculeCdxLoaderTest, StructureErrors)
{
    const std::string open_node = CdxStream().object(FRAGMENT, 100).object(NODE, 1).bytes;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {CdxStream().object(FRAGMENT, 100).atom(1, 6).bond(3, 1, 9).end().bytes, "red-black tree: at(): key not found"},
        {CdxStream().object(FRAGMENT, 100).atom(1, 6).atom(1, 8).end().bytes,
         "red-black tree: insert(): key already present"},
        // The input ends inside a value, inside a skipped value, inside a tag.
        {open_node + CdxStream::le(0x0200, 2) + CdxStream::le(8, 2) + "abc", "scanner: BufferScanner::read() error"},
        {open_node + CdxStream::le(0x0777, 2) + CdxStream::le(10, 2) + "abc",
         "scanner: skip() passes after end of buffer"},
        {open_node + "\x01", "scanner: BufferScanner::read() error"},
        {nodeWith(CdxStream().prop16(0x0402, 0)), "molecule CDX loader: element number 0 is not supported"},
        {nodeWith(CdxStream().prop16(0x0402, 119)), "molecule CDX loader: element number 119 is not supported"},
        {CdxStream().object(FRAGMENT, 100).atom(1, 6).bond(3, 1, 1).end().bytes,
         "graph: can't have loop-edge on vertex 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.second);
        EXPECT_EQ(c.second, errorOf(c.first));
    }
}

TEST(MoleculeCdxLoaderTest, EndBetweenItemsBuildsWhatWasRead)
{
    // Up to the end of the second node: no bond, no closing zeros.
    const std::string fragment = carbonylFragment();
    Molecule mol;
    load(fragment.substr(0, CdxStream().object(FRAGMENT, 100).atom(1, 6, 1000, 2000).atom(2, 8).bytes.size()), mol);
    EXPECT_EQ(2, mol.vertexCount());
    EXPECT_EQ(0, mol.edgeCount());
}

TEST(MoleculeCdxLoaderTest, ObjectsSkippedAndEntered)
{
    // Document, page and group are entered; a text object at document level
    // and a graphic inside the fragment are skipped with their contents.
    std::string bytes = CdxStream()
                            .header()
                            .object(0x8000, 1)
                            .object(0x8006, 2)
                            .raw(CdxStream().object(FRAGMENT, 3).atom(4, 9).end().bytes)
                            .end()
                            .object(0x8001, 5)
                            .object(0x8002, 6)
                            .object(FRAGMENT, 7)
                            .atom(8, 7)
                            .object(0x8007, 9)
                            .raw(CdxStream().atom(10, 17).bytes)
                            .end()
                            .prop(0x0100, "ignored")
                            .end()
                            .end()
                            .end()
                            .object(FRAGMENT, 11)
                            .atom(12, 8)
                            .end()
                            .end()
                            .bytes;
    Molecule mol;
    load(bytes, mol);
    ASSERT_EQ(2, mol.vertexCount());
    EXPECT_EQ(7, mol.getAtomNumber(0));
    EXPECT_EQ(8, mol.getAtomNumber(1));
}

// A methoxy abbreviation (node 2, type 5) on a carbon (node 1): its nested
// fragment holds O (3), C (4) and the connection point (5). The outer bond
// is drawn from either end, and as the end variant of a wedge (display 4),
// which puts the molecule bond's begin at the end node's side.
TEST(MoleculeCdxLoaderTest, AbbreviationExpandsThroughItsConnectionPoint)
{
    struct Case
    {
        bool carbon_first;
        int display;
        int begin_atom;
    };
    for (const Case& c : {Case{true, 0, 0}, Case{false, 0, 1}, Case{true, 4, 1}})
    {
        bool carbon_first = c.carbon_first;
        SCOPED_TRACE(carbon_first);
        SCOPED_TRACE(c.display);
        std::string bytes = CdxStream()
                                .object(FRAGMENT, 100)
                                .atom(1, 6)
                                .object(NODE, 2)
                                .prop16(0x0400, 5)
                                .ids(0x0431, {10})
                                .object(FRAGMENT, 101)
                                .ids(0x0505, {5})
                                .atom(3, 8, 100, 0)
                                .atom(4, 6, 200, 0)
                                .object(NODE, 5)
                                .prop16(0x0400, 12)
                                .end()
                                .bond(20, 3, 4)
                                .bond(21, 5, 3)
                                .end()
                                .end()
                                .object(BOND, 10)
                                .prop32(0x0604, carbon_first ? 1 : 2)
                                .prop32(0x0605, carbon_first ? 2 : 1)
                                .prop16(0x0601, c.display)
                                .end()
                                .end()
                                .bytes;
        Molecule mol;
        load(bytes, mol);
        ASSERT_EQ(3, mol.vertexCount());
        ASSERT_EQ(2, mol.edgeCount());
        // Atoms in node order: C (outer), O, C; the outer carbon is bonded
        // to the oxygen, never to the connection point.
        int outer = mol.findEdgeIndex(0, 1);
        ASSERT_NE(-1, outer);
        EXPECT_NE(-1, mol.findEdgeIndex(1, 2));
        EXPECT_EQ(-1, mol.findEdgeIndex(0, 2));
        EXPECT_EQ(c.begin_atom, mol.getEdge(outer).beg);
        EXPECT_EQ(c.display == 4 ? 2 : 0, mol.getBondDirection(outer));
    }
}

TEST(MoleculeCdxLoaderTest, AbbreviationWithoutConnectionPointsAddsNoOuterBond)
{
    // The connection order names one point for two connections: passed over.
    std::string bytes = CdxStream()
                            .object(FRAGMENT, 100)
                            .atom(1, 6)
                            .object(NODE, 2)
                            .prop16(0x0400, 5)
                            .ids(0x0431, {10, 11})
                            .object(FRAGMENT, 101)
                            .ids(0x0505, {5})
                            .atom(3, 8)
                            .object(NODE, 5)
                            .prop16(0x0400, 12)
                            .end()
                            .bond(21, 5, 3)
                            .end()
                            .end()
                            .bond(10, 1, 2)
                            .end()
                            .bytes;
    Molecule mol;
    load(bytes, mol);
    EXPECT_EQ(2, mol.vertexCount());
    EXPECT_EQ(0, mol.edgeCount());
}

TEST(MoleculeCdxLoaderTest, NestingIsLimited)
{
    // Each level: a fragment holding one atom, then the next fragment.
    auto nested = [](int levels) {
        CdxStream stream;
        for (int i = 0; i < levels; i++)
            stream.object(FRAGMENT, 1000 + i).atom(i + 1, 6);
        for (int i = 0; i < levels; i++)
            stream.end();
        return stream.bytes;
    };
    Molecule mol;
    load(nested(MoleculeCdxLoader::MAX_FRAGMENT_NESTING), mol);
    EXPECT_EQ(MoleculeCdxLoader::MAX_FRAGMENT_NESTING, mol.vertexCount());
    EXPECT_EQ("molecule CDX loader: fragments nested too deeply", errorOf(nested(33)));

    // Fragments nested in nodes, 100,000 deep.
    CdxStream deep;
    for (int i = 0; i < 100000; i++)
        deep.object(FRAGMENT, 2 * i).object(NODE, 2 * i + 1);
    EXPECT_EQ("molecule CDX loader: fragments nested too deeply", errorOf(deep.bytes));
}

TEST(MoleculeCdxLoaderTest, StereoFromWedges)
{
    // C (1) with F up (wedge), Cl, Br and I around it.
    std::string bytes = CdxStream()
                            .object(FRAGMENT, 100)
                            .atom(1, 6, 0, 0)
                            .atom(2, 9, 0, 1000000)
                            .atom(3, 17, 1000000, 0)
                            .atom(4, 35, -800000, -600000)
                            .atom(5, 53, 800000, -600000)
                            .object(BOND, 6)
                            .prop32(0x0604, 1)
                            .prop32(0x0605, 2)
                            .prop16(0x0601, 6)
                            .end()
                            .bond(7, 1, 3)
                            .bond(8, 1, 4)
                            .bond(9, 1, 5)
                            .end()
                            .bytes;
    Molecule mol;
    load(bytes, mol);
    EXPECT_EQ(1, mol.stereocenters.size());
    EXPECT_TRUE(mol.stereocenters.exists(0));
}

TEST(MoleculeCdxLoaderTest, IgnoreBadValenceIsHandedToTheMolecule)
{
    // A carbon with five neighbours and a radical property of 0 (without it
    // the molecule derives the radical, which fails with or without the flag).
    CdxStream stream;
    stream.object(FRAGMENT, 100).object(NODE, 1).prop8(0x0422, 0).end();
    for (int i = 0; i < 5; i++)
        stream.atom(10 + i, 6, 1000 * i, 1000);
    for (int i = 0; i < 5; i++)
        stream.bond(20 + i, 1, 10 + i);
    stream.end();

    Molecule strict, lenient;
    load(stream.bytes, strict);
    EXPECT_THROW(strict.getImplicitH(0), Exception);
    load(stream.bytes, lenient, true);
    EXPECT_EQ(0, lenient.getImplicitH(0));
}

// Atoms are made before bonds; adding the bonds must not drop a radical.
TEST(MoleculeCdxLoaderTest, RadicalOfABondedAtomStays)
{
    std::string bytes = CdxStream()
                            .object(FRAGMENT, 100)
                            .object(NODE, 1)
                            .prop8(0x0422, 2)
                            .end()
                            .atom(2, 6, 1000000)
                            .bond(3, 1, 2)
                            .end()
                            .bytes;
    Molecule mol;
    load(bytes, mol);
    EXPECT_EQ(2, mol.getAtomRadical(0));
    EXPECT_EQ(2, mol.getImplicitH(0));
    EXPECT_EQ(0, mol.getAtomRadical(1));
}

// A fragment of many kilobytes, read through several chunks of the reader.
TEST(MoleculeCdxLoaderTest, LargeFragment)
{
    const int n = 400;
    CdxStream stream;
    stream.header().object(FRAGMENT, 100000);
    for (int i = 0; i < n; i++)
        stream.atom(i + 1, i % 2 == 0 ? 6 : 8, 1000 * i, -7 * i);
    for (int i = 1; i < n; i++)
        stream.bond(n + i, i, i + 1, i % 3 == 0 ? 2 : 1);
    stream.end();
    ASSERT_GT(stream.bytes.size(), 3 * 4096u);

    Molecule mol;
    load(stream.bytes, mol);
    ASSERT_EQ(n, mol.vertexCount());
    ASSERT_EQ(n - 1, mol.edgeCount());
    EXPECT_EQ(8, mol.getAtomNumber(n - 1));
    EXPECT_FLOAT_EQ(1000 * (n - 1) * F, mol.getAtomXyz(n - 1).x);
    EXPECT_FLOAT_EQ(7 * (n - 1) * F, mol.getAtomXyz(n - 1).y);
    EXPECT_EQ(2, mol.getBondOrder(2));
}

// ---- stereo of drawings: the page's y grows downwards ----

namespace
{

std::string canonicalSmiles(Molecule& mol)
{
    Molecule copy;
    copy.clone(mol, nullptr, nullptr, 0);
    Array<char> out;
    ArrayOutput output(out);
    CanonicalSmilesSaver saver(output);
    saver.saveMolecule(copy);
    return std::string(out.ptr(), out.size());
}

std::string canonicalOfSmiles(const char* smiles)
{
    Molecule mol;
    BufferScanner scanner(smiles);
    SmilesLoader(scanner).loadMolecule(mol);
    return canonicalSmiles(mol);
}

std::string inchiKeyOf(Molecule& mol)
{
    InchiWrapper inchi;
    Array<char> text, key;
    inchi.saveMoleculeIntoInchi(mol, text);
    InchiWrapper::InChIKey(text.ptr(), key);
    return key.ptr();
}

std::string molfileOf(Molecule& mol)
{
    Array<char> out;
    ArrayOutput output(out);
    MolfileSaver saver(output);
    saver.saveMolecule(mol);
    return std::string(out.ptr(), out.size());
}

// One fragment of a drawing: atoms at page positions in drawing units (y
// downwards, as on the page), bonds with their CDX display codes (6 a wedge,
// 3 a hashed wedge, both with the narrow end at the begin node).
struct DrawnAtom
{
    int element;
    float x, y;
};
struct DrawnBond
{
    int begin, end, order, display;
};

std::string drawingDocument(const std::vector<DrawnAtom>& atoms, const std::vector<DrawnBond>& bonds)
{
    const double scale = 1.0 / MoleculeCdxLoader::COORDINATE_FACTOR;
    CdxStream stream;
    stream.header().object(0x8000, 1).object(0x8001, 2).object(FRAGMENT, 3);
    for (size_t i = 0; i < atoms.size(); i++)
        stream.atom(100 + (int)i, atoms[i].element, (int)std::lround(atoms[i].x * scale),
                    (int)std::lround(atoms[i].y * scale));
    for (size_t i = 0; i < bonds.size(); i++)
    {
        const DrawnBond& b = bonds[i];
        stream.object(BOND, 200 + (int)i).prop32(0x0604, 100 + b.begin).prop32(0x0605, 100 + b.end);
        if (b.order != 1)
            stream.prop16(0x0600, b.order == 2 ? 2 : 4);
        if (b.display != 0)
            stream.prop16(0x0601, b.display);
        stream.end();
    }
    return stream.end().end().end().bytes;
}

// The toolkit's own drawing of a structure, written as the CDXML writer
// places it on the page (y negated), with its wedges.
std::string toolkitDrawing(const char* smiles)
{
    Molecule mol;
    BufferScanner scanner(smiles);
    SmilesLoader(scanner).loadMolecule(mol);
    MoleculeLayout layout(mol, false);
    layout.make();
    mol.clearBondDirections();
    mol.stereocenters.markBonds();
    std::vector<DrawnAtom> atoms;
    std::vector<DrawnBond> bonds;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        atoms.push_back({mol.getAtomNumber(v), mol.getAtomXyz(v).x, -mol.getAtomXyz(v).y});
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        int direction = mol.getBondDirection(e);
        bonds.push_back({mol.getEdge(e).beg, mol.getEdge(e).end, mol.getBondOrder(e),
                         direction == 1 ? 6 : direction == 2 ? 3 : 0});
    }
    return drawingDocument(atoms, bonds);
}

struct StereoFile
{
    std::string file;
    std::string smiles;
    std::string inchikey;
};

std::vector<StereoFile> stereoManifest()
{
    std::vector<StereoFile> files;
    std::ifstream in(std::string(INTERCHANGE_TEST_DATA) + "/cdx_stereo/manifest.tsv");
    std::string line;
    std::getline(in, line); // the header
    while (std::getline(in, line))
    {
        size_t a = line.find('\t'), b = line.find('\t', a + 1);
        if (a == std::string::npos || b == std::string::npos)
            continue;
        files.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return files;
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

// Read as it stood, y turned every wedged centre into its mirror image:
// L-alanine drawn with a hashed wedge read as D-alanine.
TEST(MoleculeCdxLoaderTest, WedgedCentresKeepTheirConfiguration)
{
    struct Case
    {
        const char* name;
        const char* smiles;
        std::vector<DrawnAtom> atoms;
        std::vector<DrawnBond> bonds;
    };
    const Case cases[] = {
        {"L-alanine, hashed wedge to the methyl",
         "N[C@@H](C)C(=O)O",
         {{7, 1.5f, 1.299f}, {6, 0.75f, 0}, {6, 1.5f, -1.299f}, {6, -0.75f, 0}, {8, -1.5f, -1.299f}, {8, -1.5f, 1.299f}},
         {{0, 1, 1, 0}, {1, 2, 1, 3}, {1, 3, 1, 0}, {3, 4, 2, 0}, {3, 5, 1, 0}}},
        {"butan-2-ol, wedge to the methyl",
         "C[C@@H](O)CC",
         {{6, -1.819f, 0.75f}, {6, -0.52f, 0}, {8, -0.52f, -1.5f}, {6, 0.779f, 0.75f}, {6, 2.079f, 0}},
         {{1, 0, 1, 6}, {1, 2, 1, 0}, {1, 3, 1, 0}, {3, 4, 1, 0}}},
    };
    std::vector<std::string> smiles, molfiles;
    for (const Case& c : cases)
    {
        std::string expected = canonicalOfSmiles(c.smiles);
        const std::pair<const char*, std::string> drawings[] = {{"drawn by hand", drawingDocument(c.atoms, c.bonds)},
                                                                {"drawn by the toolkit", toolkitDrawing(c.smiles)}};
        for (const auto& drawing : drawings)
        {
            SCOPED_TRACE(std::string(c.name) + ", " + drawing.first);
            Molecule mol;
            load(drawing.second, mol);
            EXPECT_EQ(1, mol.stereocenters.size());
            EXPECT_EQ(expected, canonicalSmiles(mol));
            smiles.push_back(c.smiles);
            molfiles.push_back(molfileOf(mol));
        }
    }

    if (!rdkit_test::available())
        GTEST_SKIP() << "python3-rdkit is not installed: the drawings were not read by RDKit";
    // RDKit reads the toolkit's molfile of what was read as the input's isomer.
    EXPECT_EQ("", rdkit_test::disagreements(smiles, molfiles));
}

// Stereoisomers of structures of Debian's NCI sample, each drawn with wedges
// by an independent CDX writer (data/cdx_stereo, whose manifest gives each
// file's intended structure and its standard InChIKey).
TEST(MoleculeCdxLoaderTest, DrawnStereoisomersReadWithTheirInchiKeys)
{
    std::vector<StereoFile> files = stereoManifest();
    ASSERT_EQ(298u, files.size());
    std::vector<std::string> differing, molfiles, smiles;
    for (const StereoFile& f : files)
    {
        SCOPED_TRACE(f.file + " " + f.smiles);
        Molecule mol;
        load(readBytes(std::string(INTERCHANGE_TEST_DATA) + "/cdx_stereo/" + f.file), mol);
        std::string key = inchiKeyOf(mol);
        if (key != f.inchikey)
            differing.push_back(f.file + " " + f.smiles + " read as " + key);
        molfiles.push_back(molfileOf(mol));
        smiles.push_back(f.smiles);
    }
    std::string list;
    for (const std::string& d : differing)
        list += d + "\n";
    EXPECT_TRUE(differing.empty()) << differing.size() << " of " << files.size() << " differ:\n" << list;

    if (!rdkit_test::available())
        GTEST_SKIP() << "python3-rdkit is not installed: the structures read were not checked by RDKit";
    // RDKit reads the toolkit's molfile of what was read as the file's isomer
    // (the record number counts the manifest's entries).
    EXPECT_EQ("", rdkit_test::disagreements(smiles, molfiles));
}
