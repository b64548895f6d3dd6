// R-group compositions: choice numbering across the allowed R-groups, the
// odometer walk, decoration (and its refusals) and the R-groups of the
// produced molecules under each option word.
#include "descriptors/molecule_rgroups_composition.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/tests/expect_error.h"
#include "formats/canonical_smiles_saver.h"
#include "formats/smiles_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"

using namespace tarvic;

namespace
{

using Composition = MoleculeRGroupsComposition;

void load(const std::string& smiles, Molecule& mol)
{
    BufferScanner scanner(smiles.c_str(), (int)smiles.size());
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

std::string canonical(Molecule& mol)
{
    Array<char> out;
    ArrayOutput output(out);
    CanonicalSmilesSaver saver(output);
    saver.saveMolecule(mol);
    return std::string(out.ptr(), out.size());
}

std::string canonical(const std::string& smiles)
{
    Molecule mol;
    load(smiles, mol);
    return canonical(mol);
}

struct FragmentCase
{
    const char* smiles;
    std::vector<int> point1; // atoms of attachment order 1
    std::vector<int> point2 = {}; // atoms of attachment order 2
};

// Adds the fragments to R-group n of the Markush molecule.
void addRGroup(Molecule& markush, int n, const std::vector<FragmentCase>& fragments)
{
    RGroup& rgroup = markush.rgroups.getRGroup(n);
    for (const FragmentCase& piece : fragments)
    {
        Molecule* fragment = new Molecule();
        rgroup.fragments.add(fragment);
        load(piece.smiles, *fragment);
        for (int atom : piece.point1)
            fragment->addAttachmentPoint(1, atom);
        for (int atom : piece.point2)
            fragment->addAttachmentPoint(2, atom);
    }
}

// A Markush molecule whose R-site atom 1 allows R1 (O, N) and R3 (S, Cl,
// Br); R2, allowed nowhere, has fragments too.
void markushR1R3(Molecule& markush)
{
    load("C[*:1]", markush);
    markush.allowRGroupOnRSite(1, 3);
    addRGroup(markush, 1, {{"O", {0}}, {"N", {0}}});
    addRGroup(markush, 2, {{"P", {0}}, {"P", {0}}, {"P", {0}}, {"P", {0}}});
    addRGroup(markush, 3, {{"S", {0}}, {"Cl", {0}}, {"Br", {0}}});
}

std::vector<int> choicesOf(const Composition::AttachmentIter& it)
{
    const Array<int>& choices = *it;
    return std::vector<int>(choices.ptr(), choices.ptr() + choices.size());
}

std::vector<std::vector<int>> walk(Composition& composition)
{
    std::vector<std::vector<int>> visited;
    Composition::Attachments& range = composition.attachments();
    for (Composition::AttachmentIter& it = range.begin(); it != range.end(); ++it)
        visited.push_back(choicesOf(it));
    return visited;
}

// The SMILES of every fragment of every R-group, canonical.
std::vector<std::vector<std::string>> fragmentsOf(MoleculeRGroups& rgroups)
{
    std::vector<std::vector<std::string>> result;
    for (int n = 1; n <= rgroups.getRGroupCount(); n++)
    {
        result.emplace_back();
        PtrPool<BaseMolecule>& fragments = rgroups.getRGroup(n).fragments;
        for (int f = fragments.begin(); f != fragments.end(); f = fragments.next(f))
        {
            EXPECT_EQ(0, fragments[f]->attachmentPointCount());
            result.back().push_back(canonical(fragments[f]->asMolecule()));
        }
    }
    return result;
}

} // namespace

TEST(RGroupsCompositionTest, ChoicesRunThroughTheAllowedRGroupsInAscendingNumber)
{
    Molecule markush;
    markushR1R3(markush);
    Composition composition(markush);
    ASSERT_EQ(1, composition.siteCount());
    EXPECT_EQ(4, composition.choiceLimits()[0]);

    const char* expected[] = {"CO", "CN", "CS", "CCl", "CBr"};
    for (int choice = 0; choice < 5; choice++)
    {
        SCOPED_TRACE(choice);
        Array<int> choices;
        choices.push(choice);
        std::unique_ptr<Molecule> product(composition.decorate(choices));
        EXPECT_EQ(canonical(expected[choice]), canonical(*product));
    }

    // Past the limit the last R-group's pool refuses the slot.
    Array<int> beyond;
    beyond.push(5);
    EXPECT_TARVIC_ERROR(composition.decorate(beyond), Exception, "array: invalid index 3 (size=3)");
}

TEST(RGroupsCompositionTest, IteratorVisitsEveryCompositionPositionZeroFastest)
{
    Molecule markush;
    load("[*:1]CC[*:2]", markush);
    addRGroup(markush, 1, {{"O", {0}}, {"N", {0}}});
    addRGroup(markush, 2, {{"F", {0}}, {"Cl", {0}}, {"Br", {0}}});
    Composition composition(markush);

    std::vector<std::vector<int>> expected = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}};
    EXPECT_EQ(expected, walk(composition));

    // Iterators of one range run independently; one that has ended stays
    // ended and equals the range's end.
    Composition::Attachments& range = composition.attachments();
    Composition::AttachmentIter& first = range.begin();
    Composition::AttachmentIter& second = range.begin();
    EXPECT_TRUE(first.next());
    EXPECT_TRUE(first != second);
    EXPECT_TRUE(second.next());
    EXPECT_FALSE(first != second);
    while (first.next())
    {
    }
    EXPECT_FALSE(first.next());
    EXPECT_FALSE(first != range.end());
    EXPECT_TRUE(second != range.end());
}

TEST(RGroupsCompositionTest, DegenerateRanges)
{
    // Without R-sites the molecule itself is the one composition.
    Molecule plain;
    load("CCO", plain);
    Composition without_sites(plain);
    EXPECT_EQ(0, without_sites.choiceLimits().size());
    EXPECT_EQ(std::vector<std::vector<int>>(1), walk(without_sites));
    EXPECT_FALSE(without_sites.attachments().begin().next());
    std::unique_ptr<Molecule> same(without_sites.decorate(without_sites.attachments().begin()));
    EXPECT_EQ(canonical("CCO"), canonical(*same));

    // A site whose R-groups hold no fragment leaves nothing to compose.
    Molecule empty_group;
    load("C[*:1]C[*:2]", empty_group);
    addRGroup(empty_group, 1, {{"O", {0}}});
    empty_group.rgroups.getRGroup(2);
    Composition without_fragments(empty_group);
    EXPECT_EQ(-1, without_fragments.choiceLimits()[1]);
    EXPECT_TRUE(walk(without_fragments).empty());
}

TEST(RGroupsCompositionTest, ConstructionRefusesAnRGroupBeyondTheMoleculesList)
{
    Molecule markush;
    load("C[*:1]", markush);
    markush.allowRGroupOnRSite(1, 4);
    addRGroup(markush, 1, {{"O", {0}}});
    EXPECT_TARVIC_ERROR(Composition composition(markush), Exception, "array: invalid index 4 (size=2)");
    // The molecule's R-group list was not grown by the attempt.
    EXPECT_EQ(1, markush.rgroups.getRGroupCount());
}

TEST(RGroupsCompositionTest, DecorationPutsTheAttachmentAtomInTheSitesPlace)
{
    struct Case
    {
        const char* markush;
        std::vector<FragmentCase> fragments; // of R1
        const char* expected;
    };
    const Case cases[] = {
        // An oxygen attachment atom bonds to the site's neighbour and keeps
        // its own bonds.
        {"c1ccccc1[*:1]", {{"CO", {1}, {}}}, "COc1ccccc1"},
        // A site between two atoms.
        {"C[*:1]C", {{"NC", {0}, {}}}, "CN(C)C"},
        // Of two attachment orders the highest one's first atom attaches.
        {"c1ccccc1[*:1]", {{"OCS", {0}, {2}}}, "OCSc1ccccc1"},
        // The site takes the attachment atom's charge, isotope and radical
        // with its element.
        {"C[*:1]", {{"[O-]", {0}, {}}}, "C[O-]"},
        {"C[*:1]", {{"[N+](C)(C)C", {0}, {}}}, "C[N+](C)(C)C"},
        {"C[*:1]", {{"[13CH3]", {0}, {}}}, "C[13CH3]"},
        {"C[*:1]", {{"[CH]C", {0}, {}}}, "C[CH]C"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.markush);
        Molecule markush;
        load(c.markush, markush);
        addRGroup(markush, 1, c.fragments);
        Composition composition(markush);
        Molecule product;
        composition.decorate(composition.attachments().begin(), product);
        EXPECT_EQ(canonical(c.expected), canonical(product));
        EXPECT_EQ(0, product.rgroups.getRGroupCount());
        EXPECT_EQ(0, product.attachmentPointCount());
        EXPECT_EQ(0, product.countRSites());
    }
}

TEST(RGroupsCompositionTest, DecorationFindsTheSitesOfAMarkushMoleculeWithHoles)
{
    // Removing atom 0 leaves the site at atom 2 while the copy that the
    // decoration edits has it at atom 1.
    Molecule markush;
    load("NC[*:1]", markush);
    markush.removeAtom(0);
    addRGroup(markush, 1, {{"OC", {0}}});
    Composition composition(markush);
    std::unique_ptr<Molecule> product(composition.decorate(composition.attachments().begin()));
    EXPECT_EQ(canonical("COC"), canonical(*product));
}

TEST(RGroupsCompositionTest, DecorationRefusals)
{
    // The stereocentre of the attachment atom leaves no room for the two
    // bonds of the site: the merge is refused.
    Molecule stereo;
    load("C[*:1]C", stereo);
    addRGroup(stereo, 1, {{"[C@H](F)(Cl)Br", {0}}});
    Composition refused(stereo);
    Array<int> first;
    first.push(0);
    EXPECT_TARVIC_ERROR(refused.decorate(first), Composition::Error,
                        "molecule rgroups composition: decorate(): cannot attach the fragment at R-site 0");
    Molecule filled;
    EXPECT_TARVIC_ERROR(refused.decorate(refused.attachments().begin(), filled), Composition::Error,
                        "molecule rgroups composition: decorate(): cannot attach the fragment at R-site 0");

    // At the second site, the ordinal says so.
    Molecule second_site;
    load("[*:1]CC[*:2]C", second_site);
    addRGroup(second_site, 1, {{"O", {0}}});
    addRGroup(second_site, 2, {{"[C@H](F)(Cl)Br", {0}}});
    Composition at_second(second_site);
    EXPECT_TARVIC_ERROR(at_second.decorate(at_second.attachments().begin()), Composition::Error,
                        "molecule rgroups composition: decorate(): cannot attach the fragment at R-site 1");

    // A fragment without attachment points.
    Molecule no_points;
    load("C[*:1]", no_points);
    addRGroup(no_points, 1, {{"O", {}}});
    Composition unattached(no_points);
    EXPECT_TARVIC_ERROR(unattached.decorate(unattached.attachments().begin()), BaseMolecule::Error,
                        "molecule: attachment point order 0 no allowed (should start from 1)");
}

TEST(RGroupsCompositionTest, OptionWordsChooseTheProducedRGroups)
{
    // R3's fragment at site 0 and R1's fragments 1 and 0 at sites 1 and 2,
    // R1's fragment 1 also at site 3.
    Molecule markush;
    load("[*:1]C([*:1])([*:1])[*:1]", markush);
    markush.allowRGroupOnRSite(0, 3);
    addRGroup(markush, 1, {{"O", {0}}, {"N", {0}}});
    addRGroup(markush, 3, {{"S", {0}}});
    Composition composition(markush);
    Array<int> choices;
    for (int c : {2, 1, 0, 1})
        choices.push(c);

    // The iterator standing for these choices.
    Composition::AttachmentIter& it = composition.attachments().begin();
    while (choicesOf(it) != std::vector<int>{2, 1, 0, 1})
        ASSERT_TRUE(it.next());
    Composition::MoleculeIter molecule(composition, it);

    struct Case
    {
        const char* option;
        std::vector<std::vector<std::string>> expected;
    };
    const Case cases[] = {
        // Source R-groups 1 and 3 become 1 and 2; R1's fragment 1, used
        // twice, is copied twice.
        {"source", {{canonical("O"), canonical("N"), canonical("N")}, {canonical("S")}}},
        {"ordered", {{canonical("S")}, {canonical("N")}, {canonical("O")}, {canonical("N")}}},
        {"composed", {}},
        {"", {}},
        {"Source", {}},
        {"ORDERED", {}},
        {nullptr, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.option == nullptr ? "null" : c.option);
        std::unique_ptr<MoleculeRGroups> rgroups(molecule.modifyRGroups(c.option));
        EXPECT_EQ(c.expected, fragmentsOf(*rgroups));
    }
}

TEST(RGroupsCompositionTest, OptionNames)
{
    using MI = Composition::MoleculeIter;
    EXPECT_STREQ("composed", MI::OPTION(MI::COMPOSED));
    EXPECT_STREQ("source", MI::OPTION(MI::SOURCE));
    EXPECT_STREQ("ordered", MI::OPTION(MI::ORDERED));
    EXPECT_TARVIC_ERROR(MI::OPTION(static_cast<MI::Option>(3)), Composition::Error,
                        "molecule rgroups composition: OPTION(): unknown option 3");
}
