// Products of enumeration: the product enumerator's monomer lists, tubes,
// names, limits and runs; atom and bond properties of the product; stereo
// carried into it; the joining of monomer fragments.
#include "reaction_matching/reaction_product_enumerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reaction_matching/tests/reaction_enumeration_fixture.h"
#include "reaction_matching/tests/reaction_matching_fixture.h"

using namespace tarvic;
using namespace tarvic::reaction_enumeration_test;
using tarvic::reaction_matching_test::errorOf;

namespace
{

// What product_proc received.
struct Delivered
{
    std::vector<std::string> smiles;
    std::vector<std::string> names;
    std::vector<std::vector<int>> monomers;

    // Products arrive in a Kekule form: compared aromatized.
    static void collect(Molecule& product, Array<int>& monomers, Array<int>& /*mapping*/, void* userdata)
    {
        Delivered& self = *static_cast<Delivered*>(userdata);
        Molecule copy;
        copy.clone(product, nullptr, nullptr, 0);
        copy.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
        self.smiles.push_back(canonical(copy));
        self.names.push_back(product.name.size() > 0 ? product.name.ptr() : "");
        self.monomers.emplace_back(monomers.ptr(), monomers.ptr() + monomers.size());
    }
};

// An enumerator over a rule with the monomers of each reactant, in
// reaction order.
struct Enumeration
{
    Enumeration(const char* rule_text, const std::vector<std::vector<const char*>>& monomers)
        : enumerator((loadRule(rule_text, rule), rule))
    {
        int reactant = rule.reactantBegin();
        for (const std::vector<const char*>& list : monomers)
        {
            for (const char* smiles : list)
            {
                Molecule mol;
                load(smiles, mol);
                enumerator.addMonomer(reactant, mol);
            }
            reactant = rule.reactantNext(reactant);
        }
        enumerator.product_proc = Delivered::collect;
        enumerator.userdata = &delivered;
    }

    std::vector<std::string> run()
    {
        delivered = Delivered();
        enumerator.buildProducts();
        return delivered.smiles;
    }

    QueryReaction rule;
    ReactionProductEnumerator enumerator;
    Delivered delivered;
};

std::vector<std::string> canonicalAll(const std::vector<const char*>& smiles)
{
    std::vector<std::string> out;
    for (const char* s : smiles)
        out.push_back(canonical(s));
    return out;
}

} // namespace

TEST(ReactionProductEnumeratorTest, AmideCouplingOfAceticAcidAndMethylamine)
{
    Enumeration run("[C:1](=[O:2])[OX2H1].[N;H2:3]>>[C:1](=[O:2])[N:3]", {{"CC(=O)O"}, {"CN"}});
    EXPECT_EQ(canonicalAll({"CNC(C)=O"}), run.run());
}

// Both orientations of the template give propane: the second is a
// duplicate, counted but not delivered. An open bond order keeps the
// monomer's bond.
TEST(ReactionProductEnumeratorTest, BondOrdersFromTemplateOrMonomer)
{
    RuleRun single("[C:1]=[C:2]>>[C:1]-[C:2]");
    single.addMonomer(single.reaction.reactantBegin(), "C=CC");
    Delivered delivered;
    single.state->product_proc = Delivered::collect;
    single.state->userdata = &delivered;
    single.state->buildProduct();
    EXPECT_EQ(canonicalAll({"CCC"}), delivered.smiles);
    EXPECT_EQ(1, single.count);
    ASSERT_NE(nullptr, single.smiles.at2(canonical("CCC").c_str()));
    EXPECT_EQ(2, *single.smiles.at2(canonical("CCC").c_str()));

    // Unwritten, the bond between two atoms that may be aromatic is single or
    // aromatic.
    Enumeration open("[C:1]=[C:2]>>[#6:1][#6:2]", {{"C=CC"}});
    EXPECT_EQ(canonicalAll({"C=CC"}), open.run());
}

TEST(ReactionProductEnumeratorTest, TubesAreTheMixedRadixGridFirstReactantFastest)
{
    Enumeration run("[C:1].[O:2]>>[C:1][O:2]", {{"C", "CC"}, {"O", "OO", "OOO"}});
    std::vector<std::vector<int>> expected = {{0, 2}, {1, 2}, {0, 3}, {1, 3}, {0, 4}, {1, 4}};
    EXPECT_EQ(expected, Peer::tubes(run.enumerator));

    Enumeration none("[C:1].[O:2]>>[C:1][O:2]", {{"C", "CC"}, {}});
    EXPECT_TRUE(Peer::tubes(none.enumerator).empty());
}

TEST(ReactionProductEnumeratorTest, MonomerListsPerReactant)
{
    Enumeration run("[C:1].[O:2]>>[C:1][O:2]", {{"C", "CC"}, {"O", "OO", "OOO"}});
    ReactionProductEnumerator& e = run.enumerator;
    int first = run.rule.reactantBegin(), second = run.rule.reactantNext(first);
    e.clearReactantMonomers(second);
    EXPECT_EQ(0, e.getMonomersCount(second));
    EXPECT_EQ(2, e.getMonomersCount(first));
    EXPECT_EQ(2, e.getMonomer(first, 1).vertexCount());
    e.clearReactantMonomers(second);
    EXPECT_EQ(2, e.getMonomersCount(first));
    EXPECT_EQ("Reaction product enumerator: can't find monomer #2", errorOf([&] { e.getMonomer(2); }));
}

TEST(ReactionProductEnumeratorTest, ProductNamesSayWhichMonomersMadeThem)
{
    struct Case
    {
        const char* first;
        const char* second;
        const char* name;
    } cases[] = {
        {"A", "B+C", "A+(B+C)"},
        {"A", "B", "A+B"},
        {"", "B", "B"},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Enumeration run("[C:1].[O:2]>>[C:1][O:2]", {});
        Molecule carbon, oxygen;
        load("C", carbon);
        load("O", oxygen);
        carbon.name.readString(c.first, true);
        oxygen.name.readString(c.second, true);
        run.enumerator.addMonomer(run.rule.reactantBegin(), carbon);
        run.enumerator.addMonomer(run.rule.reactantNext(run.rule.reactantBegin()), oxygen);
        run.run();
        ASSERT_EQ(1u, run.delivered.names.size());
        EXPECT_EQ(c.name, run.delivered.names[0]);
    }
}

TEST(ReactionProductEnumeratorTest, LimitsDuplicatesAndRepeatedRuns)
{
    const char* rule = "[C:1].[O:2]>>[C:1][O:2]";
    Enumeration limited(rule, {{"C", "CC", "CCC"}, {"O"}});
    limited.enumerator.max_products = 1;
    EXPECT_EQ(1u, limited.run().size());

    // Without the duplicate test every product is handed over and none is
    // counted.
    RuleRun all(rule);
    all.addMonomer(all.reaction.reactantBegin(), "CC");
    all.addMonomer(all.reaction.reactantNext(all.reaction.reactantBegin()), "O");
    all.addMonomer(all.reaction.reactantNext(all.reaction.reactantBegin()), "O");
    all.state->one_tube = true;
    all.state->keep_duplicates = true;
    Delivered delivered;
    all.state->product_proc = Delivered::collect;
    all.state->userdata = &delivered;
    all.state->buildProduct();
    EXPECT_EQ(4u, delivered.smiles.size()); // two carbons, two waters
    EXPECT_EQ(0, all.count);

    // Fed-back products are dropped before the next run, which then builds
    // the same products again.
    Enumeration feeding("[C:1].[O:2]>>[C:1][O:2]", {{"C", "CC"}, {"O"}});
    feeding.enumerator.products_as_monomers = true;
    auto stored = [&] {
        return feeding.enumerator.getMonomersCount(feeding.rule.reactantBegin()) +
               feeding.enumerator.getMonomersCount(feeding.rule.reactantNext(feeding.rule.reactantBegin()));
    };
    std::vector<std::string> first = feeding.run();
    int after_first = stored();
    EXPECT_GT(after_first, 3);
    EXPECT_EQ(first, feeding.run());
    EXPECT_EQ(after_first, stored());
}

// The SMILES map of the last run, as text: each SMILES with its count.
std::vector<std::string> smilesCounts(const ReactionProductEnumerator& enumerator)
{
    std::vector<std::string> out;
    const RedBlackStringMap<int, true>& map = enumerator.getProductSmiles();
    for (int node = map.begin(); node != map.end(); node = map.next(node))
        out.push_back(std::string(map.key(node)) + " " + std::to_string(map.value(node)));
    return out;
}

// A receiver that holds the products of some monomers already (first
// reactant's monomer index): known_proc names them, and they must neither
// reach product_proc nor change what the run counts.
struct Receiver
{
    std::vector<int> known;
    Delivered delivered;

    static bool knows(Molecule& /*product*/, Array<int>& monomers, Array<int>& /*mapping*/, void* userdata)
    {
        const std::vector<int>& known = static_cast<Receiver*>(userdata)->known;
        return std::find(known.begin(), known.end(), monomers[0]) != known.end();
    }

    static void take(Molecule& product, Array<int>& monomers, Array<int>& mapping, void* userdata)
    {
        Delivered::collect(product, monomers, mapping, &static_cast<Receiver*>(userdata)->delivered);
    }
};

// Products the receiver knows have their SMILES written only when needed:
// a later product with the same SMILES is still a duplicate, and the
// product limit and the getters see the same run as without known_proc.
TEST(ReactionProductEnumeratorTest, KnownProductsCountAsIfRegisteredWhenBuilt)
{
    struct Case
    {
        std::vector<int> known;
        int max_products;
    };
    // Monomers 0 and 3 both give CO, 1 and 5 both CCO.
    const Case cases[] = {
        {{}, 1000},
        {{0}, 1000},     // the first CO known: the second is a duplicate
        {{3}, 1000},     // the duplicate itself known
        {{1, 2}, 1000},  // known products between delivered ones
        {{0}, 2},        // the limit counts the known product
        {{0, 1}, 2},     // ... reached by known products alone
        {{4, 5}, 3},
    };
    const char* rule = "[C:1].[O:2]>>[C:1][O:2]";
    const std::vector<std::vector<const char*>> monomers = {{"C", "CC", "CCC", "C", "CCCC", "CC"}, {"O"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.known) + " limit " + std::to_string(c.max_products));
        Enumeration plain(rule, monomers);
        plain.enumerator.max_products = c.max_products;
        plain.run();

        Enumeration deferring(rule, monomers);
        Receiver receiver;
        receiver.known = c.known;
        deferring.enumerator.max_products = c.max_products;
        deferring.enumerator.known_proc = Receiver::knows;
        deferring.enumerator.product_proc = Receiver::take;
        deferring.enumerator.userdata = &receiver;
        deferring.enumerator.buildProducts();

        std::vector<std::string> expected;
        for (size_t k = 0; k < plain.delivered.smiles.size(); k++)
            if (std::find(c.known.begin(), c.known.end(), plain.delivered.monomers[k][0]) == c.known.end())
                expected.push_back(plain.delivered.smiles[k]);
        EXPECT_EQ(expected, receiver.delivered.smiles);
        EXPECT_EQ(plain.enumerator.getProductCount(), deferring.enumerator.getProductCount());
        EXPECT_EQ(smilesCounts(plain.enumerator), smilesCounts(deferring.enumerator));
    }
}

// An enumerator that keeps its templates runs again on new monomers as a
// fresh one would, and a borrowed monomer with its aromatized form gives the
// products of a copied one.
TEST(ReactionProductEnumeratorTest, KeptTemplatesAndBorrowedMonomers)
{
    const char* rule = "[c:1][Cl:2].[N;H2:3]>>[c:1][N:3]";
    const char* amine = "CN";
    QueryReaction reaction;
    loadRule(rule, reaction);
    ReactionProductEnumerator kept(reaction);
    kept.keep_templates = true;
    kept.one_tube = true;
    Delivered delivered;
    kept.product_proc = Delivered::collect;
    kept.userdata = &delivered;
    int first = reaction.reactantBegin(), second = reaction.reactantNext(first);
    for (const char* halide : {"Clc1ccccc1", "Clc1ccncc1Cl", "ClC1=CC=CC=C1"})
    {
        SCOPED_TRACE(halide);
        Enumeration fresh(rule, {{halide}, {amine}});
        fresh.enumerator.one_tube = true;
        std::vector<std::string> expected = fresh.run();
        ASSERT_FALSE(expected.empty());

        Molecule monomer, aromatized, partner;
        load(halide, monomer);
        aromatized.clone(monomer, nullptr, nullptr, 0);
        aromatized.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
        load(amine, partner);
        kept.clearReactantMonomers(first);
        kept.clearReactantMonomers(second);
        kept.addBorrowedMonomer(first, monomer, aromatized);
        kept.addMonomer(second, partner);
        delivered = Delivered();
        kept.buildProducts();
        EXPECT_EQ(expected, delivered.smiles);
        EXPECT_EQ(fresh.enumerator.getProductCount(), kept.getProductCount());
    }
}

// A product whose monomers lie in no single tube is still delivered, but not
// fed back, where it would combine across tubes.
TEST(ReactionProductEnumeratorTest, ProductOutsideOneTubeIsDeliveredNotFedBack)
{
    RuleRun run("[C:1].[O:2]>>[C:1][O:2]");
    run.addMonomer(run.reaction.reactantBegin(), "C");
    run.addMonomer(run.reaction.reactantNext(run.reaction.reactantBegin()), "O");
    for (int t = 0; t < 2; t++)
    {
        run.tubes.push().push(0);
        run.tubes.top().push(1);
    }
    run.state->products_as_monomers = true;
    Delivered delivered;
    run.state->product_proc = Delivered::collect;
    run.state->userdata = &delivered;
    run.state->buildProduct();
    EXPECT_EQ(canonicalAll({"CO"}), delivered.smiles);
    EXPECT_EQ(2, run.monomers.size());
}

TEST(ProductBuildingTest, AtomPropertiesFromTemplateMonomerOrDefault)
{
    struct Case
    {
        const char* rule;
        const char* monomer;
        const char* product;
    } cases[] = {
        {"[N:1][C:2]>>[*:1][C:2]", "CN", "CN"},                    // open element: the monomer's
        {"[N+:1]>>[N:1]", "C[N+](C)(C)C", "CN(C)(C)C"},             // only the reactant fixed +1
        {"[N:1][C:2]>>[N:1][C:2]", "C[N+](C)(C)C", "C[N+](C)(C)C"}, // neither fixes it
        {"[N:1][C:2]>>[C:1][C:2]", "C[15N+](C)(C)C", "CC(C)(C)C"},  // a new element takes none
        {"[C:1]>>[C:1]", "[13CH4]", "[13CH4]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rule);
        Enumeration run(c.rule, {{c.monomer}});
        EXPECT_EQ(canonicalAll({c.product}), run.run());
    }
}

TEST(ProductBuildingTest, RefusedProducts)
{
    struct Case
    {
        const char* rule;
        std::vector<std::vector<const char*>> monomers;
        const char* error;
    } cases[] = {
        {"[N:1][C:2]>>[C,O:1][C:2]", {{"CN"}}, "Reaction product enumerator state: product atom's impossible number"},
        {"[C:1].[O:2]>>[C:1]-,=[O:2]",
         {{"C"}, {"O"}},
         "Reaction product enumerator state: There is no information about products bond #0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rule);
        Enumeration run(c.rule, c.monomers);
        EXPECT_EQ(c.error, errorOf([&] { run.run(); }));
    }
}

// A product R-site whose attachment list is empty has no monomer bond: the
// order comes from what the template bond admits.
TEST(ProductBuildingTest, RSiteBondWithoutAttachmentTakesTheTemplateOrder)
{
    RuleRun run("[C:1]>>[C:1]-,:[*] |$;;_R1$|");
    run.addMonomer(run.reaction.reactantBegin(), "C");
    run.state->keep_duplicates = true;
    struct Orders
    {
        std::vector<int> orders;
        static void collect(Molecule& product, Array<int>&, Array<int>&, void* userdata)
        {
            for (int e = product.edgeBegin(); e != product.edgeEnd(); e = product.edgeNext(e))
                static_cast<Orders*>(userdata)->orders.push_back(product.getBondOrder(e));
        }
    } orders;
    run.state->product_proc = Orders::collect;
    run.state->userdata = &orders;
    EXPECT_EQ("no error", errorOf([&] { run.state->buildProduct(); }));
    EXPECT_EQ(std::vector<int>{4}, orders.orders);
}

// R-group placeholders: the neighbour with the lower mapping number joins
// the attachment under the R-site on the lower number; without numbers, or
// with fewer attachment points than neighbours, the product is refused.
TEST(ProductAssemblyTest, RGroupPlaceholders)
{
    Enumeration ring("[*][C:5][N:2][*]>>[N:2]1[C:5][*]1 |$_R1;;;_R1;;;_R1$|", {{"CC1CCCCN1"}});
    EXPECT_EQ(canonicalAll({"CC1CCCCN1"}), ring.run());

    struct Case
    {
        const char* rule;
        const char* monomer;
        const char* error;
    } cases[] = {
        {"[*][C:5][N:2][*]>>[N]1[C:5][*]1 |$_R1;;;_R1;;;_R1$|", "CC1CCCCN1",
         "Reaction product enumerator state: There are no AAM on RGroups attachment points"},
        {"[*][C:1][C:2][C:3]>>[*]([C:1])([C:2])[C:3] |$_R1;;;;_R1;;;$|", "CCCC",
         "Reaction product enumerator state: RGroup atom can't have more than two neighbors"},
        // The reactant uses R1 once, the product twice.
        {"[*][C:1][C:2]>>[C:1]1[C:2][*]1 |$_R1;;;;;_R1$|", "CCC",
         "Reaction product enumerator state: RGroup atom has fewer attachment points than neighbors"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rule);
        Enumeration run(c.rule, {{c.monomer}});
        EXPECT_EQ(c.error, errorOf([&] { run.run(); }));
    }
}

// Without R-sites a partly covered atom keeps its substituents, which attach
// to the product atom with its mapping number.
TEST(ProductAssemblyTest, SubstituentsAttachToTheirNumberedAtom)
{
    Enumeration run("[C:1][OH:2]>>[C:1][Cl:2]", {{"OCC(C)c1ccccc1"}});
    EXPECT_EQ(canonicalAll({"ClCC(C)c1ccccc1"}), run.run());
}

TEST(ProductStereoTest, MonomerStereoPassesThroughTheRule)
{
    struct Case
    {
        const char* rule;
        const char* monomer;
        const char* product;
    } cases[] = {
        // Untouched centre and double bond.
        {"[C:1][OH:2]>>[C:1][Cl:2]", "OC[C@H](F)/C=C/C", "ClC[C@H](F)/C=C/C"},
        {"[C:1][OH:2]>>[C:1][Cl:2]", "OC[C@@H](F)/C=C\\C", "ClC[C@@H](F)/C=C\\C"},
        // A matched centre that neither template marks keeps the monomer's.
        {"[C:1]([F:3])[OH:2]>>[C:1]([F:3])[Cl:2]", "O[C@H](F)CC", "Cl[C@H](F)CC"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.monomer);
        Enumeration run(c.rule, {{c.monomer}});
        EXPECT_EQ(canonicalAll({c.product}), run.run());
    }
}

// Reactant template trans, product template cis, neither with stereo care:
// a cis monomer becomes trans and its centres beyond the bond are inverted.
// With stereo care the product bond never flips.
TEST(ProductStereoTest, RuleOppositeToTheMonomerFlipsTheProductBond)
{
    const char* rule = "[C:1]/[C:2]=[C:3]/[C:4]>>[C:1]/[C:2]=[C:3]\\[C:4]";
    auto care = [](QueryReaction& reaction, int molecule, bool flag) {
        QueryMolecule& mol = reaction.getQueryMolecule(molecule);
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
            if (mol.cis_trans.getParity(e) != 0)
                mol.setBondStereoCare(e, flag);
    };
    Enumeration run(rule, {{"C/C=C\\[C@H](F)Cl"}});
    care(run.rule, run.rule.reactantBegin(), false);
    care(run.rule, run.rule.productBegin(), false);
    EXPECT_EQ(canonicalAll({"C/C=C/[C@@H](F)Cl"}), run.run());

    Enumeration cared(rule, {{"C/C=C\\C"}});
    care(cared.rule, cared.rule.reactantBegin(), false);
    care(cared.rule, cared.rule.productBegin(), true);
    EXPECT_EQ(canonicalAll({"C/C=C\\C"}), cared.run());
}

// A carried double bond keeps its parity when a substituent went with the
// covered atoms; when there is no product bond between its two atoms it
// loses only its own stereo.
TEST(ProductStereoTest, CompletedCisTransAndItsMissingBond)
{
    RuleRun run("[C:1]>>[C:1]");
    Molecule uncleaned;
    load("C/C=C/C", uncleaned);
    int bond = uncleaned.findEdgeIndex(1, 2);
    ASSERT_NE(0, uncleaned.cis_trans.getParity(bond));

    Molecule product;
    load("CC=CC", product);
    product.cis_trans.clear();
    Array<int> frags_mapping;
    for (int v = 0; v < 4; v++)
        frags_mapping.push(v);
    Peer::completeCisTrans(run.state.ref(), product, uncleaned, bond, frags_mapping);
    EXPECT_EQ(uncleaned.cis_trans.getParity(bond), product.cis_trans.getParity(product.findEdgeIndex(1, 2)));

    Molecule apart;
    load("CC.CC", apart);
    apart.cis_trans.clear();
    EXPECT_EQ("no error", errorOf([&] { Peer::completeCisTrans(run.state.ref(), apart, uncleaned, bond, frags_mapping); }));
    for (int e = apart.edgeBegin(); e != apart.edgeEnd(); e = apart.edgeNext(e))
        EXPECT_EQ(0, apart.cis_trans.getParity(e));
}
