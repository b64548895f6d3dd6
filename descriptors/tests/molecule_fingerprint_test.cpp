/*
 * Checks the molecule fingerprint from its byte layout down to single bits, and the screening rule
 * that a query's bits all occur in a molecule that contains it. Most tests load a structure from
 * SMILES or SMARTS, run a fresh builder through parseFingerprintType and then process, and compare
 * copies of its parts. Where the fragments themselves matter, report hooks a callback into the
 * builder and collects the hash and flags of each variant through a file-wide pointer. Expected
 * bits are either fixed numbers or are rebuilt from those hashes with the builder's own _setBits,
 * whose sequence has separate tests near the end. The remaining tests cover type names, errors,
 * cancellation, the chemical similarity part and use from several threads.
 */
#include "descriptors/molecule_fingerprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "base/cancellation_handler.h"
#include "base/tests/cancel_at_poll.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "matching/molecule_substructure_matcher.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

// A word is eight bytes and the extra part takes three, so these settings give 3 + 200 + 64 + 80 +
// 120 = 467 bytes. The fixed bit numbers in the tests below hold for these sizes only, because a
// bit position scales with the length of its part.
MoleculeFingerprintParameters defaults()
{
    MoleculeFingerprintParameters p;
    p.extraPart = true;
    p.chemicalSimilarity = false;
    p.ordinaryWords = 25;
    p.anyWords = 15;
    p.tautomerWords = 10;
    p.similarityWords = 8;
    return p;
}

// As a record is prepared: aromatic atoms get their hydrogens.
void loadMolecule(const char* text, Molecule& mol)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
    mol.restoreAromaticHydrogens();
}

void loadQuery(const char* text, QueryMolecule& query, bool smarts)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    if (smarts)
        loader.loadSMARTS(query);
    else
        loader.loadQueryMolecule(query);
}

// Bits count from the lowest bit of each byte, the same order in which _setBits writes them: bit
// 10 is mask 4 of byte 1. The numbers come out in ascending order, so lists can be compared
// directly.
std::vector<int> bitsOf(const unsigned char* part, int bytes)
{
    std::vector<int> bits;
    for (int i = 0; i < 8 * bytes; i++)
        if (part[i / 8] & (1 << (i % 8)))
            bits.push_back(i);
    return bits;
}

std::vector<unsigned char> bytesOf(const unsigned char* part, int bytes)
{
    return std::vector<unsigned char>(part, part + bytes);
}

// The parts of one computed fingerprint.
struct Parts
{
    std::vector<unsigned char> all, extra, ord, sim, tau, any;

    // Every part is copied, so a Parts object stays usable after its builder is gone. The extra
    // part has no getter of its own here: it is the first three bytes at get(), where the whole
    // fingerprint also begins.
    explicit Parts(const MoleculeFingerprintBuilder& builder, const MoleculeFingerprintParameters& p)
        : all(bytesOf(builder.get(), p.fingerprintSize())), extra(bytesOf(builder.get(), p.fingerprintSizeExt())),
          ord(bytesOf(builder.getOrd(), p.fingerprintSizeOrd())), sim(bytesOf(builder.getSim(), p.fingerprintSizeSim())),
          tau(bytesOf(builder.getTau(), p.fingerprintSizeTau())), any(bytesOf(builder.getAny(), p.fingerprintSizeAny()))
    {
    }
};

// A new builder is made for each call, because a second process() on the same builder is an error.
// The type has to be parsed before process(), which reads the switches it sets.
std::vector<unsigned char> fingerprint(BaseMolecule& mol, const MoleculeFingerprintParameters& p, const char* type = "full",
                                       bool query = false)
{
    MoleculeFingerprintBuilder builder(mol, p);
    builder.parseFingerprintType(type, query);
    builder.process();
    return bytesOf(builder.get(), p.fingerprintSize());
}

Parts parts(BaseMolecule& mol, const MoleculeFingerprintParameters& p, const char* type = "full")
{
    MoleculeFingerprintBuilder builder(mol, p);
    builder.parseFingerprintType(type, false);
    builder.process();
    return Parts(builder, p);
}

std::vector<int> bitsOf(const std::vector<unsigned char>& part)
{
    return bitsOf(part.data(), (int)part.size());
}

// This is the screening test: every bit of inner must also be set in outer. An empty inner passes
// trivially, so the callers that check a query also check that it has bits. The loop runs over the
// length of inner, so outer must be at least as long.
bool contains(const std::vector<unsigned char>& outer, const std::vector<unsigned char>& inner)
{
    for (size_t i = 0; i < inner.size(); i++)
        if ((outer[i] & inner[i]) != inner[i])
            return false;
    return true;
}

// An empty result means that the body ran without an error, which lets tables of cases list "" for
// success. Only Exception and types derived from it are caught; anything else goes on to the test
// framework.
std::string errorOf(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "";
}

// Hashes of the fragment variants one process reports.
struct Reported
{
    // One fragment can be reported several times, once for each variant. The flag atoms tells that
    // the hash covers the exact elements, and bonds that it covers the exact bond types; the
    // variant with both set is the most specific.
    struct Variant
    {
        std::vector<int> vertices;
        int edges;
        bool atoms, bonds;
        uint32_t hash;
    };
    std::vector<Variant> variants;
};

// collectVariant receives no context argument, so it finds its target through this pointer. report
// sets it before process() and clears it afterwards, which means that two reports must not run at
// the same time. The thread test calls fingerprint instead, which installs no callback.
Reported* reported_sink = nullptr;

void collectVariant(BaseMolecule& /*mol*/, const Array<int>& vertices, const Array<int>& edges, bool atoms, bool bonds,
                    uint32_t hash)
{
    Reported::Variant v;
    // The vertices are copied into the variant, so the record does not depend on the builder's
    // arrays once the callback returns. Of the edges only the number is kept, which is enough to
    // tell rings from trees.
    for (int i = 0; i < vertices.size(); i++)
        v.vertices.push_back(vertices[i]);
    v.edges = edges.size();
    v.atoms = atoms;
    v.bonds = bonds;
    v.hash = hash;
    reported_sink->variants.push_back(v);
}

Reported report(BaseMolecule& mol, const MoleculeFingerprintParameters& p, const char* type, bool query)
{
    Reported result;
    reported_sink = &result;
    MoleculeFingerprintBuilder builder(mol, p);
    builder.parseFingerprintType(type, query);
    builder.fragmentCallback = collectVariant;
    builder.process();
    reported_sink = nullptr;
    return result;
}

} // namespace

TEST(MoleculeFingerprintParametersTest, PartsFollowEachOtherAsExtraOrdinarySimilarityTautomerAny)
{
    MoleculeFingerprintParameters p = defaults();
    EXPECT_EQ(467, p.fingerprintSize());
    EXPECT_EQ(3, p.fingerprintSizeExt());
    EXPECT_EQ(200, p.fingerprintSizeOrd());
    EXPECT_EQ(64, p.fingerprintSizeSim());
    EXPECT_EQ(80, p.fingerprintSizeTau());
    EXPECT_EQ(120, p.fingerprintSizeAny());
    EXPECT_EQ(203, p.fingerprintSizeExtOrd());
    EXPECT_EQ(267, p.fingerprintSizeExtOrdSim());

    Molecule mol;
    loadMolecule("CCO", mol);
    MoleculeFingerprintBuilder builder(mol, p);
    builder.process();
    // Each part starts where the sizes before it end: 3, then 3 + 200 = 203, then 203 + 64 = 267,
    // then 267 + 80 = 347. The any part fills the remaining 120 bytes up to 467.
    EXPECT_EQ(3, builder.getOrd() - builder.get());
    EXPECT_EQ(203, builder.getSim() - builder.get());
    EXPECT_EQ(267, builder.getTau() - builder.get());
    EXPECT_EQ(347, builder.getAny() - builder.get());

    // Without any part.
    for (bool extra : {true, false})
    {
        SCOPED_TRACE(extra);
        // With all word counts at zero, the four getters must meet at one address, directly behind
        // the extra part or at the very start when that is off too. process() has to cope with
        // parts of no length.
        MoleculeFingerprintParameters empty = {extra, false, 0, 0, 0, 0};
        EXPECT_EQ(extra ? 3 : 0, empty.fingerprintSize());
        MoleculeFingerprintBuilder b(mol, empty);
        b.process();
        int e = extra ? 3 : 0;
        EXPECT_EQ(e, b.getOrd() - b.get());
        EXPECT_EQ(e, b.getSim() - b.get());
        EXPECT_EQ(e, b.getTau() - b.get());
        EXPECT_EQ(e, b.getAny() - b.get());
        EXPECT_EQ(0, b.countBits_Sim());
    }
}

TEST(MoleculeFingerprintBuilderTest, MethaneSetsTheSameBitsWithImplicitOrExplicitHydrogens)
{
    MoleculeFingerprintParameters p = defaults();
    for (const char* smiles : {"C", "[H]C([H])([H])[H]"})
    {
        SCOPED_TRACE(smiles);
        Molecule mol;
        loadMolecule(smiles, mol);
        Parts fp = parts(mol, p);
        // The carbon hash 41159 gives 907 as its first ordinary bit: 41159 * 134775813 + 1 modulo
        // 2^32 is 2434908132, about 0.5669 of the range, and 0.5669 * 1600 is 907. The same state
        // lands on 290 of 512, 544 of 960 and 362 of 640 in the other parts, so one hash can be
        // followed through all of them.
        EXPECT_EQ(std::vector<int>({573, 907}), bitsOf(fp.ord));
        EXPECT_EQ(std::vector<int>({290}), bitsOf(fp.sim));
        EXPECT_EQ(std::vector<int>({88, 343, 544, 873}), bitsOf(fp.any));
        EXPECT_EQ(std::vector<int>({58, 229, 362, 582}), bitsOf(fp.tau));
        EXPECT_EQ(std::vector<unsigned char>({0, 0, 0}), fp.extra);
    }
}

TEST(MoleculeFingerprintBuilderTest, EthanolKeysAndBits)
{
    MoleculeFingerprintParameters p = defaults();
    for (const char* smiles : {"CCO", "[H]OC([H])([H])C([H])([H])[H]"})
    {
        SCOPED_TRACE(smiles);
        Molecule mol;
        loadMolecule(smiles, mol);

        std::vector<uint32_t> exact;
        int rings = 0;
        for (const Reported::Variant& v : report(mol, p, "full", false).variants)
        {
            if (v.atoms && v.bonds)
                exact.push_back(v.hash);
            // A connected fragment with as many edges as vertices holds exactly one ring, while a
            // tree has one edge less. Ethanol must yield none of the former.
            if (v.edges == (int)v.vertices.size())
                rings++;
        }
        std::sort(exact.begin(), exact.end());
        // The six hashes belong to C, C, O, CC, CO and CCO. The two carbons hash alike, which
        // shows that the position in the molecule does not enter the hash.
        EXPECT_EQ(std::vector<uint32_t>({41159, 41159, 54885, 1385659602, 1768768856, 4201240811u}), exact);
        EXPECT_EQ(0, rings);

        Parts fp = parts(mol, p);
        EXPECT_EQ(std::vector<int>({185, 287, 299, 343, 460, 510, 573, 621, 907, 945, 1014, 1469, 1553, 1595}), bitsOf(fp.ord));
        // Each distinct fragment sets one bit here however often it occurs, so six fragments leave
        // five bits. Carbon is 290 and oxygen, with hash 54885, is 147.
        EXPECT_EQ(std::vector<int>({95, 147, 163, 290, 302}), bitsOf(fp.sim));
        EXPECT_EQ(std::vector<int>({58, 79, 184, 193, 229, 248, 256, 362, 387, 415, 421, 442, 475, 528, 582, 613}),
                  bitsOf(fp.tau));
        EXPECT_EQ(std::vector<int>({12,  88,  118, 120, 124, 185, 233, 247, 276, 289, 343, 372, 385, 407,
                                    544, 581, 614, 623, 631, 664, 712, 761, 774, 785, 792, 796, 873, 920}),
                  bitsOf(fp.any));
        EXPECT_EQ(std::vector<unsigned char>({0, 0, 0}), fp.extra);
    }
}

TEST(MoleculeFingerprintBuilderTest, OrdinaryBitsGrowWithTheCountOfAFragmentUpToEight)
{
    // Chains of k atoms in ethane and in a ring of 17 carbons, each chain
    // counted as often as it occurs: n + d(count) - 1 bits, at most 8.
    struct Case
    {
        const char* smiles;
        std::vector<int> bits_by_length; // index k - 1
    };
    // A lone carbon starts from 2 bits and a carbon pair from 5. The count adds d(1) = 1, d(2) = 2
    // and d(17) = 5, less one. In the ring a single atom gets 2 + 5 - 1 = 6 bits, while the pair
    // would get 5 + 5 - 1 = 9 and is held at 8.
    const Case cases[] = {
        {"CC", {2 + 2 - 1, 5 + 1 - 1}},
        {"C1CCCCCCCCCCCCCCCC1", {2 + 5 - 1, 8, 2 + 5 - 1, 8, 8, 8, 8}},
    };
    MoleculeFingerprintParameters p = defaults();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        Molecule mol;
        loadMolecule(c.smiles, mol);

        std::vector<uint32_t> hash_by_length(c.bits_by_length.size(), 0);
        // All chains of one length in these molecules share a hash, so overwriting an entry is
        // harmless. The checked at() throws when a fragment is longer than the table allows, and
        // so also guards the limit of seven atoms for the large ring.
        for (const Reported::Variant& v : report(mol, p, "sub", false).variants)
            if (v.atoms && v.bonds)
                hash_by_length.at(v.vertices.size() - 1) = v.hash;

        std::vector<unsigned char> expected(p.fingerprintSizeOrd(), 0);
        for (size_t k = 0; k < hash_by_length.size(); k++)
            MoleculeFingerprintBuilder::_setBits(hash_by_length[k], expected.data(), p.fingerprintSizeOrd(),
                                                 c.bits_by_length[k]);
        EXPECT_EQ(bitsOf(expected), bitsOf(parts(mol, p, "sub").ord));
    }
}

TEST(MoleculeFingerprintBuilderTest, ChargedFragmentsAddASecondKeyToTheOrdinaryPartOnly)
{
    MoleculeFingerprintParameters p = defaults();
    Molecule neutral, charged;
    loadMolecule("CN", neutral);
    loadMolecule("C[NH3+]", charged);
    Parts a = parts(neutral, p), b = parts(charged, p);
    // Equal similarity, tautomer and any parts show that the plain hashes ignore the charge. That
    // is why the expected ordinary part below can start from the neutral molecule's bits and only
    // add to them.
    EXPECT_EQ(a.sim, b.sim);
    EXPECT_EQ(a.tau, b.tau);
    EXPECT_EQ(a.any, b.any);

    // The nitrogen alone and the pair take 2 bits each, from the hash XOR
    // 0x526E7E24 as well.
    std::vector<unsigned char> expected = a.ord;
    // Atom 1 is the charged nitrogen. Only exact variants that include it get the second key; the
    // carbon on its own keeps its plain bits alone.
    for (const Reported::Variant& v : report(charged, p, "full", false).variants)
        if (v.atoms && v.bonds && std::find(v.vertices.begin(), v.vertices.end(), 1) != v.vertices.end())
            MoleculeFingerprintBuilder::_setBits(v.hash ^ 0x526E7E24u, expected.data(), p.fingerprintSizeOrd(), 2);
    EXPECT_EQ(bitsOf(expected), bitsOf(b.ord));
    EXPECT_NE(a.ord, b.ord);
}

TEST(MoleculeFingerprintBuilderTest, FragmentSizes)
{
    struct Case
    {
        const char* smiles;
        const char* type;
        int max_ring; // largest ring fragment, 0 for none
        int max_tree;
    };
    // The first two rows fix the ring limit for "full": a ring of eight is a fragment, a ring of
    // nine is not, and trees stop at seven atoms in both. Under "sim" a ring of six still counts
    // but one of eight does not, and trees stop at five.
    const Case cases[] = {
        {"C1CCCCCCC1", "full", 8, 7},
        {"C1CCCCCCCC1", "full", 0, 7},
        {"C1CCCCCCC1", "sim", 0, 5},
        {"C1CCCCC1CCCCCCC", "sim", 6, 5},
    };
    MoleculeFingerprintParameters p = defaults();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.smiles) + " " + c.type);
        Molecule mol;
        loadMolecule(c.smiles, mol);
        int max_ring = 0, max_tree = 0;
        for (const Reported::Variant& v : report(mol, p, c.type, false).variants)
        {
            int nv = (int)v.vertices.size();
            if (v.edges == nv)
                max_ring = std::max(max_ring, nv);
            else
                max_tree = std::max(max_tree, nv);
        }
        EXPECT_EQ(c.max_ring, max_ring);
        EXPECT_EQ(c.max_tree, max_tree);
    }
}

TEST(MoleculeFingerprintBuilderTest, TautomerPartLeavesTheOtherPartsAlone)
{
    MoleculeFingerprintParameters with = defaults();
    MoleculeFingerprintParameters without = defaults();
    without.tautomerWords = 0;
    for (const char* smiles : {"CC(=O)CCCN", "NCCCC(=O)CCCN", "Oc1ccccn1", "CC(=O)CC(C)=O", "O=C1CCCCC1CCN", "CCO"})
    {
        SCOPED_TRACE(smiles);
        Molecule mol;
        loadMolecule(smiles, mol);
        mol.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
        // Only the tautomer words differ between the two settings, so its extra fragments must not
        // leak into the other parts. The offset of the any part differs too, which is why the
        // parts are compared one by one and not as whole fingerprints.
        Parts a = parts(mol, with), b = parts(mol, without);
        EXPECT_EQ(a.extra, b.extra);
        EXPECT_EQ(a.ord, b.ord);
        EXPECT_EQ(a.sim, b.sim);
        EXPECT_EQ(a.any, b.any);
    }

    // Fragments through the added bond give the tautomer part more bits
    // than the molecule's own fragments do.
    Molecule mol;
    loadMolecule("CC(=O)CCCN", mol);
    Parts on_superstructure = parts(mol, with);
    QueryMolecule query;
    loadQuery("CC(=O)CCCN", query, false);
    MoleculeFingerprintBuilder builder(query, with);
    // A query is fingerprinted without a superstructure, so these bits come from the fragments of
    // the structure as drawn. They must be a proper subset of the molecule's tautomer bits:
    // contains shows the subset, and the inequality shows that the molecule has more.
    builder.parseFingerprintType("sub-tau", true);
    builder.process();
    std::vector<unsigned char> on_molecule = bytesOf(builder.getTau(), with.fingerprintSizeTau());
    EXPECT_TRUE(contains(on_superstructure.tau, on_molecule));
    EXPECT_NE(on_superstructure.tau, on_molecule);
}

TEST(MoleculeFingerprintBuilderTest, QueryPartsTakeOnlyTheMostSpecificVariant)
{
    MoleculeFingerprintParameters p = defaults();

    // Every fragment of a fully known query feeds the ordinary part, so the
    // any part stays empty.
    QueryMolecule query;
    loadQuery("CC", query, false);
    MoleculeFingerprintBuilder sub(query, p);
    sub.parseFingerprintType("sub", true);
    sub.process();
    EXPECT_FALSE(bitsOf(sub.getOrd(), p.fingerprintSizeOrd()).empty());
    EXPECT_TRUE(bitsOf(sub.getAny(), p.fingerprintSizeAny()).empty());
    EXPECT_TRUE(bitsOf(sub.getTau(), p.fingerprintSizeTau()).empty());
    EXPECT_TRUE(bitsOf(sub.getSim(), p.fingerprintSizeSim()).empty());

    Molecule mol;
    loadMolecule("CC", mol);
    // The plain molecule does fill the any part for the same structure. It has to, since a query
    // with an unknown atom or bond looks for its bits there and not in the ordinary part.
    EXPECT_FALSE(bitsOf(parts(mol, p, "sub").any).empty());

    // The tautomer part of a query takes the exact-atom variant, not the
    // any-atom one that a molecule adds.
    MoleculeFingerprintBuilder tau(query, p);
    tau.parseFingerprintType("sub-tau", true);
    tau.process();
    std::vector<unsigned char> query_tau = bytesOf(tau.getTau(), p.fingerprintSizeTau());
    std::vector<unsigned char> mol_tau = parts(mol, p).tau;
    EXPECT_FALSE(bitsOf(query_tau).empty());
    EXPECT_TRUE(contains(mol_tau, query_tau));
    EXPECT_NE(mol_tau, query_tau);
}

TEST(MoleculeFingerprintBuilderTest, QueryAtomsWithoutAFixedElement)
{
    MoleculeFingerprintParameters p = defaults();

    // An atom list drops the exact-atom variants of its fragments.
    QueryMolecule list;
    loadQuery("[N,O]C", list, true);
    bool list_exact = false, list_any_atoms = false;
    // Atom 0 is the list. The variants are searched for both kinds, so the test fails as well when
    // fragments through the list are dropped altogether instead of being reported without their
    // elements.
    for (const Reported::Variant& v : report(list, p, "sub", true).variants)
        if (std::find(v.vertices.begin(), v.vertices.end(), 0) != v.vertices.end())
        {
            list_exact |= v.atoms;
            list_any_atoms |= !v.atoms;
        }
    EXPECT_FALSE(list_exact);
    EXPECT_TRUE(list_any_atoms);

    // An atom that may be hydrogen belongs to no fragment.
    QueryMolecule any_atom;
    loadQuery("[#1,#6]C", any_atom, true);
    Reported r = report(any_atom, p, "sub", true);
    // The loop below would pass on an empty report, so the remaining carbon must be shown to
    // appear. Atom 0 may match a hydrogen, and hydrogens are left out of molecule fragments; a
    // fragment through it could demand bits that a matching molecule lacks.
    EXPECT_FALSE(r.variants.empty());
    for (const Reported::Variant& v : r.variants)
        EXPECT_EQ(std::vector<int>({1}), v.vertices);
}

TEST(MoleculeFingerprintBuilderTest, QueryBitsAreSetInEveryContainingMolecule)
{
    struct Case
    {
        const char* query;
        const char* target;
    };
    const Case cases[] = {
        {"c1ccccc1", "Cc1ccccc1O"},      {"C=O", "CC(=O)O"},
        {"[N,O]C", "OCC"},               {"[NH3+]C", "[NH3+]CC(=O)[O-]"},
        {"C1CCCCCCC1", "CC1CCCCCCC1"},   {"CC(C)(C)C", "CC(C)(C)CC(C)(C)C"},
        {"Oc1ccccc1", "Oc1ccc(Cl)cc1N"}, {"C1CC1", "CC1CC1C"},
    };
    MoleculeFingerprintParameters p = defaults();
    for (const Case& c : cases)
        for (bool smarts : {true, false})
        {
            SCOPED_TRACE(std::string(c.query) + " in " + c.target + (smarts ? " (SMARTS)" : ""));
            QueryMolecule query;
            loadQuery(c.query, query, smarts);
            // Query and target go through the same aromaticity model, so a ring that matches is
            // described by the same bond types on both sides.
            query.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
            Molecule target;
            loadMolecule(c.target, target);
            target.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));

            // The pair is a real containment.
            MoleculeSubstructureMatcher matcher(target);
            matcher.setQuery(query);
            ASSERT_TRUE(matcher.find());

            MoleculeFingerprintBuilder builder(query, p);
            // These are the switches that the type "sub" sets for a query, given by hand. The
            // skipped parts stay zero, so the whole fingerprint can be compared in one step with
            // that of a "full" molecule.
            builder.query = true;
            builder.skipSimilarity = true;
            builder.skipTautomer = true;
            builder.process();
            std::vector<unsigned char> query_fp = bytesOf(builder.get(), p.fingerprintSize());
            EXPECT_FALSE(bitsOf(query_fp).empty());
            EXPECT_TRUE(contains(fingerprint(target, p), query_fp));
        }

    // A tautomer query is screened by the tautomer part.
    QueryMolecule amide;
    loadQuery("NC(C)=O", amide, false);
    Molecule imidic;
    loadMolecule("N=C(O)C", imidic);
    // The two forms differ in where the hydrogen and the double bond sit, so the ordinary part
    // could not be used to find one from the other. The type "sub-tau" leaves the ordinary,
    // similarity and any parts empty and keeps the tautomer and extra parts.
    std::vector<unsigned char> query_fp = fingerprint(amide, p, "sub-tau", true);
    EXPECT_FALSE(bitsOf(query_fp).empty());
    EXPECT_TRUE(contains(fingerprint(imidic, p), query_fp));
}

TEST(MoleculeFingerprintBuilderTest, ExtraPartCountsElementsChargesAndIsotopes)
{
    struct Case
    {
        const char* smiles;
        const char* type;
        std::vector<unsigned char> extra;
    };
    // Each element class has a row of thresholds, and reaching a higher one keeps the lower bits:
    // two nitrogens give 0x08 and three give 0x18. A larger molecule thus keeps the bits of any
    // part of it, as screening needs. One nitrogen or three oxygens set nothing, while a single
    // phosphorus or sulfur already does. Under "sub-res" the charge bit 0x40 stays off but the
    // isotope bit 0x80 remains.
    const Case cases[] = {
        {"CCCCCCCCCCCCC", "full", {0x00, 0, 0}},
        {"CCCCCCCCCCCCCC", "full", {0x01, 0, 0}},
        {"CCCCCCCCCCCCCCCCC", "full", {0x03, 0, 0}},
        {"CCCCCCCCCCCCCCCCCCCC", "full", {0x07, 0, 0}},
        {"CN", "full", {0x00, 0, 0}},
        {"NCN", "full", {0x08, 0, 0}},
        {"NCNCN", "full", {0x18, 0, 0}},
        {"OCC(O)CO", "full", {0x00, 0, 0}},
        {"OCC(O)C(O)CO", "full", {0x20, 0, 0}},
        {"OCC(O)C(O)C(O)CO", "full", {0x60, 0, 0}},
        {"CP", "full", {0x80, 0, 0}},
        {"CS", "full", {0, 0x01, 0}},
        {"SCS", "full", {0, 0x03, 0}},
        {"ClCCl", "full", {0, 0x04, 0}},
        {"FC(Cl)Br", "full", {0, 0x0C, 0}},
        {"C[Si]C", "full", {0, 0x10, 0}},
        {"[Si][Si]", "full", {0, 0x30, 0}},
        {"C[NH3+]", "full", {0, 0x40, 0}},
        {"C[NH3+]", "sub-res", {0, 0x00, 0}},
        {"[13CH4]", "full", {0, 0x00, 0}},
        {"[13CH3][13CH3]", "full", {0, 0x80, 0}},
        {"[13CH3][13CH3]", "sub-res", {0, 0x80, 0}},
        // Hydrogens count nowhere, charged or isotopic.
        {"[2H]C([2H])([2H])", "full", {0, 0x00, 0}},
        {"[H+].[H+].[H-]", "full", {0, 0x00, 0}},
    };
    MoleculeFingerprintParameters p = defaults();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.smiles) + " " + c.type);
        Molecule mol;
        loadMolecule(c.smiles, mol);
        EXPECT_EQ(c.extra, parts(mol, p, c.type).extra);
    }

    // A query atom list counts in no element class.
    QueryMolecule query;
    loadQuery("[N,O]C[N,O]", query, true);
    // The extra part is the first three bytes of the fingerprint. Had the lists been counted as
    // nitrogen, two of them would give 0x08, and molecules matched through oxygen would be
    // screened out wrongly.
    EXPECT_EQ(std::vector<unsigned char>({0, 0, 0}), bytesOf(fingerprint(query, p, "sub", true).data(), 3));
    loadQuery("NCN", query, true);
    EXPECT_EQ(std::vector<unsigned char>({0x08, 0, 0}), bytesOf(fingerprint(query, p, "sub", true).data(), 3));
}

TEST(MoleculeFingerprintBuilderTest, TypeNames)
{
    struct Case
    {
        const char* type;
        bool query;
        // query, ordinary, similarity, tautomer, extra, extra charge, any
        // atoms, any bonds, any atoms and bonds
        std::vector<bool> switches;
        const char* error;
    };
    // Apart from the first entry, true means that the part or variant is skipped. "sim" thus
    // leaves the similarity part alone, fed by exact variants, and a null or empty type means the
    // same.
    const std::vector<bool> sim = {false, true, false, true, true, false, true, true, true};
    const std::vector<bool> sub = {false, false, true, true, false, false, false, false, false};
    const std::vector<bool> none = {false, false, false, false, false, false, false, false, false};
    // Names are matched whole and ignoring case, so "SiM" works while "sub " with a trailing blank
    // is unknown. In the two failing rows with a query, the query flag is already set when the
    // error comes, but no skip switch is.
    const Case cases[] = {
        {nullptr, false, sim, ""},
        {"", false, sim, ""},
        {"sim", false, sim, ""},
        {"SiM", false, sim, ""},
        {"sub", false, sub, ""},
        {"SUB", false, sub, ""},
        {"sub-res", true, {true, true, true, true, false, true, true, false, false}, ""},
        {"Sub-Tau", false, {false, true, true, false, false, false, true, true, true}, ""},
        {"full", false, none, ""},
        {"FULL", false, none, ""},
        {"full", true, {true, false, false, false, false, false, false, false, false},
         "fingerprint builder: there can not be 'full' fingerprint of a query molecule"},
        {"subres", true, {true, false, false, false, false, false, false, false, false},
         "fingerprint builder: unknown molecule fingerprint type: subres"},
        {"sub ", false, none, "fingerprint builder: unknown molecule fingerprint type: sub "},
    };
    Molecule mol;
    loadMolecule("C", mol);
    MoleculeFingerprintParameters p = defaults();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type == nullptr ? "(null)" : c.type);
        MoleculeFingerprintBuilder b(mol, p);
        EXPECT_EQ(c.error, errorOf([&] { b.parseFingerprintType(c.type, c.query); }));
        // The order here must be that of the switch lists above, since the vectors are compared
        // position by position.
        std::vector<bool> got = {b.query,       b.skipOrdinary,    b.skipSimilarity, b.skipTautomer,        b.skipExtra,
                                 b.skipExtraCharge, b.skipAnyAtoms, b.skipAnyBonds,   b.skipAnyAtomsAndBonds};
        EXPECT_EQ(c.switches, got);
    }

    // Switch sets add up: "sub" then "sim" skips every part.
    Molecule ethanol;
    loadMolecule("CCO", ethanol);
    MoleculeFingerprintBuilder b(ethanol, p);
    b.parseFingerprintType("sub", false);
    b.parseFingerprintType("sim", false);
    b.process();
    EXPECT_TRUE(bitsOf(b.get(), p.fingerprintSize()).empty());
}

namespace
{

// Reports a cancel at the first poll. Its message is expected behind the builder's own text in the
// error.
class StopNow : public CancellationHandler
{
public:
    bool isCancelled() override
    {
        return true;
    }
    const char* cancelledRequestMessage() override
    {
        return "time is up";
    }
};

} // namespace

TEST(MoleculeFingerprintBuilderTest, Errors)
{
    MoleculeFingerprintParameters p = defaults();
    Molecule mol;
    loadMolecule("CCO", mol);

    StopNow stop;
    MoleculeFingerprintBuilder cancelled(mol, p);
    cancelled.cancellation = &stop;
    EXPECT_EQ("fingerprint builder: Fingerprint calculation has been cancelled: time is up",
              errorOf([&] { cancelled.process(); }));

    MoleculeFingerprintBuilder twice(mol, p);
    twice.process();
    // A builder serves one process() call. Only a piece of the message is compared, so the test
    // does not depend on the text around it.
    EXPECT_NE(std::string::npos, errorOf([&] { twice.process(); }).find("create(): already have object"));

    // The chemical similarity part reads atom features, which pseudo atoms
    // do not have.
    MoleculeFingerprintParameters chem = defaults();
    chem.chemicalSimilarity = true;
    Molecule pseudo;
    loadMolecule("CC*", pseudo);
    // Atom 2 is the "*" of the SMILES, turned into a pseudo atom by hand. Its description is asked
    // from the molecule, so the expected message follows whatever text the molecule gives.
    pseudo.setPseudoAtom(2, "Pol");
    Array<char> description;
    pseudo.getAtomDescription(2, description);
    EXPECT_EQ(std::string("Molecule Pka Model: pKa model can't used with atom : ") + description.ptr(),
              errorOf([&] { fingerprint(pseudo, chem); }));
    // Without it the pseudo atom is one more labelled atom.
    EXPECT_EQ("", errorOf([&] { fingerprint(pseudo, p); }));

    // Plain molecules only where a superstructure or atom features are made.
    QueryMolecule query;
    loadQuery("CC", query, false);
    // The same query fails under "full" without the query flag and passes under "sub" with it,
    // because only the former builds the tautomer superstructure, which needs a plain molecule.
    EXPECT_EQ("molecule: casting to molecule is invalid", errorOf([&] { fingerprint(query, p, "full", false); }));
    EXPECT_EQ("", errorOf([&] { fingerprint(query, p, "sub", true); }));
}

// A square grid of carbons, rows x columns, with hydrogens to fill valences.
void loadGrid(int rows, int columns, Molecule& mol)
{
    for (int i = 0; i < rows * columns; i++)
        mol.addAtom(6);
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++)
        {
            if (c + 1 < columns)
                mol.addBond(r * columns + c, r * columns + c + 1, 1);
            if (r + 1 < rows)
                mol.addBond(r * columns + c, (r + 1) * columns + c, 1);
        }
}

// A builder given no handler of its own polls the session's handler while
// it enumerates fragments, as the index and the searches build it: a cancel
// at the first, the middle or the last poll of a run (the last in the tree
// enumeration, after the rings) ends the run at that poll, the last one
// with the builder's own message.
TEST(MoleculeFingerprintBuilderTest, WithoutAHandlerOfItsOwnTheSessionsHandlerIsPolled)
{
    MoleculeFingerprintParameters p = defaults();
    Molecule grid;
    loadGrid(8, 8, grid);

    int total = 0;
    {
        // The limit of 1 << 30 is out of reach, so this run only counts polls. The block ends the
        // session handler before the next one is installed, and the count survives because it
        // lives outside.
        AutoCancellationHandler never(new test::CancelAtPoll(&total, 1 << 30));
        fingerprint(grid, p);
    }
    // With more than two polls, total / 2 is at least 1 and lies before the last poll.
    ASSERT_GT(total, 2);
    for (int cancel_at : {1, total / 2, total})
    {
        SCOPED_TRACE(cancel_at);
        int polls = 0;
        AutoCancellationHandler cancel(new test::CancelAtPoll(&polls, cancel_at, "time is up"));
        std::string error = errorOf([&] { fingerprint(grid, p); });
        // The run must stop at the very poll that reports the cancel: a higher count would mean
        // that the builder went on working after it.
        EXPECT_EQ(cancel_at, polls);
        EXPECT_NE(std::string::npos, error.find("time is up")) << error;
        if (cancel_at == total)
        {
            EXPECT_EQ("fingerprint builder: Fingerprint calculation has been cancelled: time is up", error);
        }
    }

    // A handler of the builder's own is the one polled, at every fragment.
    int own_polls = 0;
    test::CancelAtPoll own(&own_polls, 1 << 30);
    int session_polls = 0;
    AutoCancellationHandler session(new test::CancelAtPoll(&session_polls, 1 << 30));
    MoleculeFingerprintBuilder builder(grid, p);
    builder.cancellation = &own;
    builder.process();
    EXPECT_GT(own_polls, total);
    // Polling must not change the result, so the bytes equal those of a run that polls the
    // session's handler.
    EXPECT_EQ(fingerprint(grid, p), bytesOf(builder.get(), p.fingerprintSize()));
}

TEST(MoleculeFingerprintBuilderTest, BitGeneratorStaysInsideThePart)
{
    // The seed whose next state is 2^32 - 1: (2^32 - 2) times the inverse of
    // the multiplier modulo 2^32.
    uint32_t inverse = 1;
    // Each step doubles the number of correct low bits. The start value 1 is an inverse of any odd
    // number modulo 2, so five steps give 2, 4, 8, 16 and then all 32 bits.
    for (int i = 0; i < 5; i++)
        inverse *= 2u - 134775813u * inverse;
    uint32_t seed = 0xFFFFFFFEu * inverse;
    ASSERT_EQ(0xFFFFFFFFu, seed * 134775813u + 1u);

    for (int bytes : {1, 120, 200})
    {
        SCOPED_TRACE(bytes);
        std::vector<unsigned char> part(bytes, 0);
        // For the state 2^32 - 1 the scaled position is exactly the number of bits, one past the
        // last: bit 8 for a part of one byte. That step has to be dropped and not written.
        MoleculeFingerprintBuilder::_setBits(seed, part.data(), bytes, 1);
        EXPECT_TRUE(bitsOf(part).empty());
        // The following states are ordinary.
        MoleculeFingerprintBuilder::_setBits(seed, part.data(), bytes, 3);
        EXPECT_FALSE(bitsOf(part).empty());
    }
}

// The generator takes several steps from one seed at a time; the bits must
// be those of stepping one state after the other, past eight steps too.
TEST(MoleculeFingerprintBuilderTest, BitGeneratorFollowsItsSequenceStepByStep)
{
    // The counts lie on both sides of 8 and 16, where a block of steps ends and the rest begins.
    // The seeds include 0 and the largest value to cover the wrap of the state.
    for (int bytes : {1, 8, 200, 4096})
        for (int count : {0, 1, 7, 8, 9, 16, 17, 40})
            for (uint32_t seed : {0u, 1u, 0x9E3779B9u, 0xFFFFFFFFu})
            {
                SCOPED_TRACE(std::to_string(bytes) + " bytes, " + std::to_string(count) + " steps, seed " +
                             std::to_string(seed));
                std::vector<unsigned char> expected(bytes, 0);
                // The product needs 64 bits, since 32768 bits times a 32-bit state does not fit in
                // 32. For 200 bytes and seed 1 the state is 134775814, and 1600 * 134775814 /
                // 4294967295 gives bit 50, which is mask 4 of byte 6.
                uint64_t bit_count = 8 * (uint64_t)bytes;
                uint32_t state = seed;
                for (int i = 0; i < count; i++)
                {
                    state = state * 134775813u + 1u;
                    uint64_t bit = (bit_count * state) / 4294967295ull;
                    if (bit < bit_count)
                        expected[bit >> 3] |= (unsigned char)(1u << (bit & 7));
                }
                std::vector<unsigned char> part(bytes, 0);
                MoleculeFingerprintBuilder::_setBits(seed, part.data(), bytes, count);
                EXPECT_EQ(expected, part);
            }
}

TEST(MoleculeFingerprintBuilderTest, ChemicalSimilarityPart)
{
    MoleculeFingerprintParameters chem = defaults();
    chem.chemicalSimilarity = true;

    // Six equal atoms and six equal bonds: two seeds of six bits each.
    Molecule ring;
    loadMolecule("C1CCCCC1", ring);
    Parts fp = parts(ring, chem);
    // The hash starts at 1 and takes in one feature after the other as 37 * hash + x, wrapping at
    // 32 bits, so their order matters: the first step gives 37 + 6 = 43.
    uint32_t atom_hash = 1;
    for (int x : {6, 0, 0, 0, 4})
        atom_hash = 37u * atom_hash + (uint32_t)x;
    uint32_t bond_hash = 1;
    // The last ten values are the five atom features from above, once for each end of the bond.
    // Both ends are equal in this ring, so their order makes no difference here.
    for (int x : {1, 0, 6, 0, 0, 0, 4, 6, 0, 0, 0, 4})
        bond_hash = 37u * bond_hash + (uint32_t)x;
    std::vector<unsigned char> expected(chem.fingerprintSizeSim(), 0);
    MoleculeFingerprintBuilder::_setBits(atom_hash, expected.data(), chem.fingerprintSizeSim(), 6);
    MoleculeFingerprintBuilder::_setBits(bond_hash, expected.data(), chem.fingerprintSizeSim(), 6);
    // The part holds these bits and nothing else, so with chemical similarity on, the fragments no
    // longer feed it.
    EXPECT_EQ(bitsOf(expected), bitsOf(fp.sim));

    // The fragment bits of the other parts stay as they are.
    Parts plain = parts(ring, defaults());
    EXPECT_EQ(plain.ord, fp.ord);
    EXPECT_EQ(plain.any, fp.any);
    EXPECT_NE(plain.sim, fp.sim);

    // A hydrogen count the reader gave survives the computation.
    Molecule pyrrole;
    loadMolecule("c1cc[nH]c1", pyrrole);
    // Atom 3 is the nitrogen, whose hydrogen is written in the SMILES. Reading atom features must
    // not overwrite that count in the caller's molecule.
    int before = pyrrole.getImplicitH(3);
    fingerprint(pyrrole, chem);
    EXPECT_EQ(1, before);
    EXPECT_EQ(before, pyrrole.getImplicitH(3));
}

TEST(MoleculeFingerprintBuilderTest, ThreadsComputeTheSerialBytes)
{
    const char* smiles[] = {"CC(=O)Oc1ccccc1C(=O)O", "CN1C=NC2=C1C(=O)N(C(=O)N2C)C", "CC(C)Cc1ccc(cc1)C(C)C(=O)O",
                            "CC(=O)CCCN",            "c1ccc2c(c1)ccc3ccccc32",      "Oc1ccccn1",
                            "C[NH3+].[Cl-]",         "C1CCCCCCC1CCN"};
    const int n = sizeof(smiles) / sizeof(smiles[0]);
    MoleculeFingerprintParameters p = defaults();

    std::vector<std::vector<unsigned char>> serial(n);
    for (int i = 0; i < n; i++)
    {
        Molecule mol;
        loadMolecule(smiles[i], mol);
        mol.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
        serial[i] = fingerprint(mol, p);
    }

    // The whole result table is laid out before the threads start. Each thread writes only to its
    // own row, so no lock is needed and no vector grows while others use it.
    std::vector<std::vector<std::vector<unsigned char>>> results(8, std::vector<std::vector<unsigned char>>(n));
    std::vector<std::thread> threads;
    // The thread number is captured by value, since the loop changes t while threads are running.
    // It also shifts the start, so the eight threads tend to work on different molecules at the
    // same time. Each round loads its own Molecule, so what is tested is state shared inside the
    // library.
    for (int t = 0; t < 8; t++)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; round++)
                for (int i = 0; i < n; i++)
                {
                    Molecule mol;
                    loadMolecule(smiles[(i + t) % n], mol);
                    mol.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
                    results[t][(i + t) % n] = fingerprint(mol, p);
                }
        });
    // All threads must be joined before the results are read, and a thread object that is still
    // joinable when destroyed would end the program.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 8; t++)
        for (int i = 0; i < n; i++)
            EXPECT_EQ(serial[i], results[t][i]) << smiles[i] << " on thread " << t;
}
