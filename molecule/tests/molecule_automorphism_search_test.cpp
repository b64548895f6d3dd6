// Tests of MoleculeAutomorphismSearch: canonical numbering with stereo, the
// validity of stereo under symmetry, hydrogen counts, highlighting, the
// candidate test, and cancellation leaving the molecule as it was.
#include "molecule/molecule_automorphism_search.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "base/cancellation_handler.h"
#include "formats/canonical_smiles_saver.h"
#include "formats/smiles_loader.h"
#include "formats/tests/v2000_fixture.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/tests/molecule_builder.h"

namespace tarvic
{
namespace
{

using test::errorOf;

const int ABS = MoleculeStereocenters::STEREO_ABS;
const int AND = MoleculeStereocenters::STEREO_AND;

struct CentreCase
{
    int atom;
    int type;
    int group;
    std::vector<int> pyramid; // four entries, -1 for the implicit hydrogen
};

struct CisTransCase
{
    int bond; // position in the bond list
    std::vector<int> substituents;
    int parity;
};

struct MolParts
{
    std::vector<const char*> atoms;
    std::vector<std::vector<int>> bonds; // {begin, end, order}
    std::vector<CentreCase> centres;
    std::vector<CisTransCase> cis_trans;
};

// Builds the molecule with atom i of the description at index perm[i] (identity when
// perm is empty); bond k of the description gets index k.
void build(Molecule& mol, const MolParts& desc, std::vector<int> perm = {})
{
    int n = (int)desc.atoms.size();
    if (perm.empty())
        for (int i = 0; i < n; i++)
            perm.push_back(i);
    std::vector<int> inverse(n);
    for (int i = 0; i < n; i++)
        inverse[perm[i]] = i;

    mol.clear();
    for (int i = 0; i < n; i++)
        mol.addAtom(Element::fromString(desc.atoms[inverse[i]]));
    for (const std::vector<int>& b : desc.bonds)
        mol.addBond(perm[b[0]], perm[b[1]], b[2]);

    auto mapped = [&](int atom) { return atom < 0 ? -1 : perm[atom]; };
    for (const CentreCase& c : desc.centres)
    {
        int pyramid[4];
        for (int k = 0; k < 4; k++)
            pyramid[k] = mapped(c.pyramid[k]);
        mol.stereocenters.add(perm[c.atom], c.type, c.group, pyramid);
    }
    for (const CisTransCase& c : desc.cis_trans)
    {
        int subst[4];
        for (int k = 0; k < 4; k++)
            subst[k] = mapped(c.substituents[k]);
        mol.cis_trans.add(c.bond, subst, c.parity);
    }
}

// A labelled structure seen through a canonical numbering: bonds, centres and
// cis/trans parities in canonical positions, independent of atom indices.
struct Description
{
    std::vector<std::tuple<int, int, int>> bonds;
    std::vector<std::tuple<int, int, bool>> centres;
    std::vector<std::tuple<int, int, int>> cis_trans;

    bool operator==(const Description& other) const
    {
        return bonds == other.bonds && centres == other.centres && cis_trans == other.cis_trans;
    }
};

Description describe(Molecule& mol, const Array<int>& numbering)
{
    std::vector<int> pos(mol.vertexEnd(), -1);
    for (int i = 0; i < numbering.size(); i++)
        pos[numbering[i]] = i;

    Description d;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        const Edge& edge = mol.getEdge(e);
        int a = pos[edge.beg], b = pos[edge.end];
        d.bonds.emplace_back(std::min(a, b), std::max(a, b), mol.getBondOrder(e));

        int parity = mol.cis_trans.getParity(e);
        if (parity != 0)
        {
            const int* s = mol.cis_trans.getSubstituents(e);
            // An absent slot counts as the later one.
            auto order = [&](int x, int y) {
                int px = x < 0 ? 1000 : pos[x], py = y < 0 ? 1000 : pos[y];
                return px < py ? 1 : -1;
            };
            int p = order(s[0], s[1]) * order(s[2], s[3]) > 0 ? parity : 3 - parity;
            d.cis_trans.emplace_back(std::min(a, b), std::max(a, b), p);
        }
    }
    MoleculeStereocenters& centres = mol.stereocenters;
    for (int i = centres.begin(); i != centres.end(); i = centres.next(i))
    {
        int atom = centres.getAtomIndex(i);
        int ranks[4];
        const int* pyramid = centres.getPyramid(atom);
        for (int k = 0; k < 4; k++)
            ranks[k] = pyramid[k] < 0 ? 1000 : pos[pyramid[k]];
        d.centres.emplace_back(pos[atom], centres.getType(atom), MoleculeStereocenters::isPyramidMappingRigid(ranks));
    }
    std::sort(d.bonds.begin(), d.bonds.end());
    std::sort(d.centres.begin(), d.centres.end());
    std::sort(d.cis_trans.begin(), d.cis_trans.end());
    return d;
}

// 2,4-difluoropentan-3-ol: C2 (atom 1) and C4 (atom 5) are centres, C3
// (atom 3) between them. With equal configurations at C2 and C4, exchanging
// the two halves keeps them and inverts C3; with opposite ones it does not.
MolParts difluoropentanol(bool same_configurations, int type = ABS, int group = 0)
{
    MolParts desc;
    desc.atoms = {"C", "C", "F", "C", "O", "C", "F", "C"};
    desc.bonds = {{0, 1, 1}, {1, 2, 1}, {1, 3, 1}, {3, 4, 1}, {3, 5, 1}, {5, 6, 1}, {5, 7, 1}};
    desc.centres = {{1, type, group, {0, 2, 3, -1}},
                    {3, type, group, {4, 1, 5, -1}},
                    {5, type, group, same_configurations ? std::vector<int>{7, 6, 3, -1} : std::vector<int>{7, 3, 6, -1}}};
    return desc;
}

// Two copies of a description as one molecule of two components.
MolParts twice(const MolParts& one)
{
    MolParts desc = one;
    int n = (int)one.atoms.size();
    int m = (int)one.bonds.size();
    for (const char* a : one.atoms)
        desc.atoms.push_back(a);
    for (const std::vector<int>& b : one.bonds)
        desc.bonds.push_back({b[0] + n, b[1] + n, b[2]});
    for (CentreCase c : one.centres)
    {
        c.atom += n;
        for (int& p : c.pyramid)
            if (p >= 0)
                p += n;
        desc.centres.push_back(c);
    }
    for (CisTransCase c : one.cis_trans)
    {
        c.bond += m;
        for (int& s : c.substituents)
            if (s >= 0)
                s += n;
        desc.cis_trans.push_back(c);
    }
    return desc;
}

TEST(MoleculeAutomorphismSearchCanonical, TwoAtomOrdersGiveTheSameLabelledStructure)
{
    // Each description has two constitutionally equal halves that only their
    // configurations tell apart, so the stereo decides the labelling.
    MolParts meso = difluoropentanol(false);
    meso.atoms[4] = "C";
    meso.centres.erase(meso.centres.begin() + 1);
    MolParts heptadiene{{"C", "C", "C", "C", "C", "C", "C"},
                       {{0, 1, 1}, {1, 2, 2}, {2, 3, 1}, {3, 4, 1}, {4, 5, 2}, {5, 6, 1}},
                       {},
                       {{1, {0, -1, 3, -1}, MoleculeCisTrans::CIS}, {4, {3, -1, 6, -1}, MoleculeCisTrans::TRANS}}};

    struct Case
    {
        const char* name;
        MolParts desc;
    } cases[] = {{"opposite centres", meso}, {"cis and trans bonds", heptadiene}, {"three centres", difluoropentanol(false)}};

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int n = (int)c.desc.atoms.size();
        std::vector<int> reversed;
        for (int i = 0; i < n; i++)
            reversed.push_back(n - 1 - i);
        std::vector<int> rotated;
        for (int i = 0; i < n; i++)
            rotated.push_back((i + 3) % n);

        std::vector<Description> seen;
        for (const std::vector<int>& perm : {std::vector<int>{}, reversed, rotated})
        {
            Molecule mol;
            build(mol, c.desc, perm);
            MoleculeAutomorphismSearch search;
            search.canonical_final_search = true;
            search.process(mol);
            Array<int> numbering;
            search.getCanonicalNumbering(numbering);
            ASSERT_EQ(n, numbering.size());
            seen.push_back(describe(mol, numbering));
        }
        EXPECT_TRUE(seen[0] == seen[1]);
        EXPECT_TRUE(seen[0] == seen[2]);
    }
}

TEST(MoleculeAutomorphismSearchValidity, StereoMadeMeaninglessBySymmetry)
{
    MolParts two_methyls{{"C", "C", "C", "F"}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}}, {{0, ABS, 0, {1, 2, 3, -1}}}, {}};
    MolParts double_bond_two_methyls{
        {"C", "C", "C", "C", "F"}, {{0, 1, 2}, {0, 2, 1}, {0, 3, 1}, {1, 4, 1}}, {}, {{0, {2, 3, 4, -1}, MoleculeCisTrans::CIS}}};
    MolParts four_orbits{{"C", "F", "Cl", "Br", "C"}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}}, {{0, ABS, 0, {1, 2, 3, 4}}}, {}};
    MolParts dimethylcyclohexane{{"C", "C", "C", "C", "C", "C", "C", "C"},
                                {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 0, 1}, {0, 6, 1}, {3, 7, 1}},
                                {{0, ABS, 0, {1, 5, 6, -1}}, {3, ABS, 0, {2, 4, 7, -1}}},
                                {}};
    // Equal branches that are not terminal: only a probe search decides.
    MolParts two_ethyls{
        {"C", "F", "C", "C", "C", "C"}, {{0, 1, 1}, {0, 2, 1}, {2, 3, 1}, {0, 4, 1}, {4, 5, 1}}, {{0, ABS, 0, {1, 2, 4, -1}}}, {}};
    MolParts double_bond_two_ethyls{{"C", "C", "C", "C", "C", "C", "F"},
                                   {{0, 1, 2}, {0, 2, 1}, {2, 3, 1}, {0, 4, 1}, {4, 5, 1}, {1, 6, 1}},
                                   {},
                                   {{0, {2, 4, 6, -1}, MoleculeCisTrans::CIS}}};

    struct Case
    {
        const char* name;
        MolParts desc;
        std::vector<int> invalid_atoms;
        std::vector<int> invalid_bonds;
    } cases[] = {
        {"centre with two methyls", two_methyls, {0}, {}},
        {"double bond end with two methyls", double_bond_two_methyls, {}, {0}},
        {"four distinct orbits", four_orbits, {}, {}},
        {"1,4-dimethylcyclohexane", dimethylcyclohexane, {}, {}},
        {"centre with two ethyls", two_ethyls, {0}, {}},
        {"double bond end with two ethyls", double_bond_two_ethyls, {}, {0}},
        {"equal configurations at both ends", difluoropentanol(true), {3}, {}},
        {"opposite configurations at both ends", difluoropentanol(false), {}, {}},
        {"and group", difluoropentanol(true, AND, 1), {3}, {}},
        {"two identical components", twice(difluoropentanol(true)), {3, 11}, {}},
        {"two identical components, opposite ends", twice(difluoropentanol(false)), {}, {}},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Molecule mol;
        build(mol, c.desc);
        Array<int> callers_mask;
        callers_mask.clear_resize(mol.vertexEnd());
        callers_mask.zerofill();

        MoleculeAutomorphismSearch search;
        search.find_invalid_stereocenters = true;
        search.ignore_mask = callers_mask.ptr();
        search.process(mol);

        EXPECT_EQ(callers_mask.ptr(), search.ignore_mask);
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        {
            bool expected = std::count(c.invalid_atoms.begin(), c.invalid_atoms.end(), v) > 0;
            EXPECT_EQ(expected, search.invalidStereocenter(v)) << "atom " << v;
        }
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        {
            bool expected = std::count(c.invalid_bonds.begin(), c.invalid_bonds.end(), e) > 0;
            EXPECT_EQ(expected, search.invalidCisTransBond(e)) << "bond " << e;
        }
        // The probes leave the stereo as it was given.
        for (const CentreCase& centre : c.desc.centres)
        {
            EXPECT_EQ(centre.type, mol.stereocenters.getType(centre.atom));
            EXPECT_EQ(centre.group, mol.stereocenters.getGroup(centre.atom));
        }
    }
}

TEST(MoleculeAutomorphismSearchValidity, DetectionOffLeavesEverythingValid)
{
    MolParts desc{{"C", "C", "C", "C", "C", "F"},
                 {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {3, 4, 2}, {4, 5, 1}},
                 {{0, ABS, 0, {1, 2, 3, -1}}},
                 {{3, {0, -1, 5, -1}, MoleculeCisTrans::CIS}}};
    Molecule mol;
    build(mol, desc);
    MoleculeAutomorphismSearch search;
    search.process(mol);
    EXPECT_FALSE(search.invalidStereocenter(0));
    EXPECT_FALSE(search.invalidStereocenter(1)); // no centre there
    EXPECT_FALSE(search.invalidCisTransBond(3));
    EXPECT_FALSE(search.invalidCisTransBond(0)); // no parity there
}

TEST(MoleculeAutomorphismSearchHydrogens, UnknownAromaticHydrogens)
{
    // Two pyridine-like rings whose nitrogen hydrogen count cannot be found.
    Molecule mol;
    for (int ring = 0; ring < 2; ring++)
    {
        int first = mol.addAtom(7);
        int prev = first;
        for (int k = 1; k < 6; k++)
        {
            int atom = mol.addAtom(6);
            mol.addBond(prev, atom, 4);
            prev = atom;
        }
        mol.addBond(prev, first, 4);
    }

    {
        MoleculeAutomorphismSearch search;
        EXPECT_EQ("element: can not calculate implicit hydrogens on aromatic N, charge 0, degree 2, 0 radical electrons",
                  errorOf([&] { search.process(mol); }));
    }

    MoleculeAutomorphismSearch search;
    search.unique_unknown_aromatic_h = true;
    search.canonical_final_search = true;
    ASSERT_EQ("no error", errorOf([&] { search.process(mol); }));
    Array<int> orbits;
    search.getCanonicallyOrderedOrbits(orbits);
    EXPECT_NE(orbits[0], orbits[6]);
    // The rings themselves stay symmetric: their carbons pair up.
    EXPECT_EQ(orbits[1], orbits[5]);
}

TEST(MoleculeAutomorphismSearchHighlighting, HighlightedNeverEquivalentToPlain)
{
    struct Case
    {
        const char* name;
        int atom; // highlighted atom or -1
        int bond; // highlighted bond or -1
        bool ends_equivalent;
    } cases[] = {
        {"nothing highlighted", -1, -1, true},
        {"end atom highlighted", 0, -1, false},
        {"end bond highlighted", -1, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Molecule mol;
        build(mol, MolParts{{"C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}}, {}, {}});
        if (c.atom >= 0)
            mol.highlightAtom(c.atom);
        if (c.bond >= 0)
            mol.highlightBond(c.bond);
        MoleculeAutomorphismSearch search;
        search.canonical_final_search = true;
        search.process(mol);
        Array<int> orbits;
        search.getCanonicallyOrderedOrbits(orbits);
        EXPECT_EQ(c.ends_equivalent, orbits[0] == orbits[2]);
    }
}

TEST(MoleculeAutomorphismSearchComponents, IdenticalComponentsExchangeableOnlyInTheFinalSearch)
{
    Molecule mol;
    build(mol, MolParts{{"C", "O", "C", "O"}, {{0, 1, 1}, {2, 3, 1}}, {}, {}});
    for (bool final_search : {false, true})
    {
        SCOPED_TRACE(final_search);
        MoleculeAutomorphismSearch search;
        search.canonical_final_search = final_search;
        search.process(mol);
        Array<int> orbits;
        search.getCanonicallyOrderedOrbits(orbits);
        EXPECT_EQ(final_search, orbits[0] == orbits[2]);
    }
}

// butene: bond 1 is a double bond whose ends each carry one methyl.
MolParts butene()
{
    return MolParts{{"C", "C", "C", "C"}, {{0, 1, 1}, {1, 2, 2}, {2, 3, 1}}, {}, {}};
}

// 3-ethylpent-2-ene: bond 0 is the double bond, its begin atom carries two
// ethyls.
MolParts ethylpentene()
{
    return MolParts{{"C", "C", "C", "C", "C", "C", "C"}, {{0, 1, 2}, {0, 2, 1}, {2, 3, 1}, {0, 4, 1}, {4, 5, 1}, {1, 6, 1}}, {}, {}};
}

TEST(MoleculeAutomorphismSearchCandidates, KeepsBondsThatCanCarryCisTrans)
{
    struct Case
    {
        const char* name;
        MolParts desc;
        std::vector<int> candidates;
        std::vector<int> kept;
    } cases[] = {
        {"distinct ends", butene(), {1}, {1}},
        {"equal ethyls", ethylpentene(), {0}, {}},
        {"single bond", butene(), {0, 1}, {1}},
        {"empty list", butene(), {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Molecule mol;
        build(mol, c.desc);
        MoleculeAutomorphismSearch search;
        for (int b : c.candidates)
            search.cis_trans_candidates.push(b);
        search.process(mol);
        std::vector<int> kept(search.cis_trans_candidates.ptr(), search.cis_trans_candidates.ptr() + search.cis_trans_candidates.size());
        EXPECT_EQ(c.kept, kept);
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
            EXPECT_EQ(0, mol.cis_trans.getParity(e));
    }
}

TEST(MoleculeAutomorphismSearchCandidates, CandidateWithParityIsAnError)
{
    Molecule mol;
    MolParts desc = butene();
    desc.cis_trans.push_back({1, {0, -1, 3, -1}, MoleculeCisTrans::TRANS});
    build(mol, desc);
    MoleculeAutomorphismSearch search;
    search.cis_trans_candidates.push(1);
    EXPECT_EQ("Molecule automorphism search: Possible cis-trans check allowed only for non cis-trans bonds",
              errorOf([&] { search.process(mol); }));
    EXPECT_EQ(MoleculeCisTrans::TRANS, mol.cis_trans.getParity(1));
}

// Reports cancellation while a condition on the molecule holds.
class CancelWhile : public CancellationHandler
{
public:
    explicit CancelWhile(std::function<bool()> condition) : _condition(std::move(condition))
    {
    }
    bool isCancelled() override
    {
        return _condition();
    }
    const char* cancelledRequestMessage() override
    {
        return "stopped";
    }

private:
    std::function<bool()> _condition;
};

TEST(MoleculeAutomorphismSearchTimeout, RaisesTheHandlersMessage)
{
    Molecule mol;
    build(mol, MolParts{{"C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}}, {}, {}});
    AutoCancellationHandler installed(new TimeoutCancellationHandler(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    MoleculeAutomorphismSearch search;
    EXPECT_EQ("Molecule automorphism search timeout: The operation timed out: 1 ms", errorOf([&] { search.process(mol); }));
}

TEST(MoleculeAutomorphismSearchTimeout, MoleculeWithoutSymmetryIsStoppedToo)
{
    // No candidate automorphism is ever checked here: the search must poll
    // on its own way through the tree.
    Molecule mol;
    build(mol, MolParts{{"C", "C", "C", "O"}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}}, {}, {}});
    AutoCancellationHandler installed(new CancelWhile([] { return true; }));
    MoleculeAutomorphismSearch search;
    EXPECT_EQ("Molecule automorphism search timeout: stopped", errorOf([&] { search.process(mol); }));
}

TEST(MoleculeAutomorphismSearchTimeout, ProbeChangesAreUndone)
{
    {
        SCOPED_TRACE("and group mates");
        Molecule mol;
        build(mol, difluoropentanol(true, AND, 1));
        Array<int> callers_mask;
        callers_mask.clear_resize(mol.vertexEnd());
        callers_mask.zerofill();
        // Stops while the probe of atom 3 has made its group mates absolute.
        AutoCancellationHandler installed(new CancelWhile([&] { return mol.stereocenters.getType(1) == ABS; }));
        MoleculeAutomorphismSearch search;
        search.find_invalid_stereocenters = true;
        search.ignore_mask = callers_mask.ptr();
        EXPECT_EQ("Molecule automorphism search timeout: stopped", errorOf([&] { search.process(mol); }));
        EXPECT_EQ(callers_mask.ptr(), search.ignore_mask);
        for (int atom : {1, 3, 5})
        {
            EXPECT_EQ(AND, mol.stereocenters.getType(atom));
            EXPECT_EQ(1, mol.stereocenters.getGroup(atom));
        }
    }
    {
        SCOPED_TRACE("candidate bonds");
        Molecule mol;
        build(mol, ethylpentene());
        // Stops while the candidate carries its trial parity.
        AutoCancellationHandler installed(new CancelWhile([&] { return mol.cis_trans.getParity(0) != 0; }));
        MoleculeAutomorphismSearch search;
        search.cis_trans_candidates.push(0);
        EXPECT_EQ("Molecule automorphism search timeout: stopped", errorOf([&] { search.process(mol); }));
        EXPECT_EQ(0, mol.cis_trans.getParity(0));
    }
}

} // namespace
} // namespace tarvic

namespace tarvic
{
namespace
{

void loadSmiles(const char* text, Molecule& mol)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

std::string canonicalText(Molecule& mol)
{
    Array<char> buf;
    ArrayOutput out(buf);
    CanonicalSmilesSaver saver(out);
    saver.saveMolecule(mol);
    return std::string(buf.ptr(), buf.size());
}

std::vector<int> invalidCentres(Molecule& mol)
{
    MoleculeAutomorphismSearch search;
    search.find_invalid_stereocenters = true;
    search.process(mol);
    std::vector<int> atoms;
    for (int i = mol.stereocenters.begin(); i != mol.stereocenters.end(); i = mol.stereocenters.next(i))
        if (search.invalidStereocenter(mol.stereocenters.getAtomIndex(i)))
            atoms.push_back(mol.stereocenters.getAtomIndex(i));
    return atoms;
}

} // namespace

// Centres that share a ring system are probed, not taken as valid: the
// bridgeheads of a symmetric cage, whose configurations the rings lock
// together, lose their marks, while the relative configuration of centres
// that can be inverted one at a time stays.
TEST(MoleculeAutomorphismSearchValidity, CentresSharingARingSystemAreProbed)
{
    struct Case
    {
        const char* text;
        std::vector<int> invalid;
    } cases[] = {
        {"C1C[N@]2CC[C@H]1CC2", {2, 5}},                  // quinuclidine
        {"C1C[N@@]2CC[C@H]1CC2", {2, 5}},
        {"C1C[C@H]2CC[C@@H]1CC2", {2, 5}},                // bicyclo[2.2.2]octane
        {"C1C[C@@H]2CC[C@@H]1CC2", {2, 5}},
        {"C1[C@H]2C[C@@H]3C[C@H]1C[C@@H](C2)C3", {1, 3, 5, 7}}, // adamantane
        {"C1C[C@H]2C[C@@H]1CC2", {2, 4}},                 // bicyclo[2.2.1]heptane
        {"C[C@H]1CC[C@@H](C)CC1", {}},                    // 1,4-dimethylcyclohexane, cis
        {"C[C@H]1CC[C@H](C)CC1", {}},                     // trans
        {"C1CC[C@H]2CCCC[C@@H]2C1", {}},                  // decalin: cis and trans forms exist
        {"C1CC[C@H]2CCCC[C@H]2C1", {}},
        {"O[C@H]1CN2CCC1CC2", {}},                        // 3-quinuclidinol
        // With its bridgeheads marked: exchanging the two bridges without
        // the hydroxyl keeps the real centre and inverts both bridgeheads.
        {"O[C@H]1C[N@]2CC[C@H]1CC2", {3, 6}},
        {"C1C[N@]2CCC1CC2", {2}},                         // one bridgehead alone
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Molecule mol;
        loadSmiles(c.text, mol);
        EXPECT_EQ(c.invalid, invalidCentres(mol));
    }
}

// One molecule read as SMILES with and without marks, as a 2D molfile whose
// wedges draw the marks, and as a 3D molfile gives one canonical SMILES;
// distinct stereoisomers give distinct ones.
TEST(MoleculeAutomorphismSearchValidity, CageInputFormsGiveOneCanonicalSmiles)
{
    const std::vector<test::Xyz> cage = {{1.256f, 0.725f, -0.780f}, {1.256f, 0.725f, 0.780f},  {0.000f, 0.000f, 1.250f},
                                         {-1.256f, 0.725f, 0.780f}, {-1.256f, 0.725f, -0.780f}, {0.000f, 0.000f, -1.250f},
                                         {0.000f, -1.450f, -0.780f}, {0.000f, -1.450f, 0.780f}};
    const std::vector<test::Xyz> adamantane = {{0.000f, 1.780f, 0.000f},  {0.890f, 0.890f, 0.890f},   {1.780f, 0.000f, 0.000f},
                                               {0.890f, -0.890f, -0.890f}, {0.000f, 0.000f, -1.780f}, {-0.890f, 0.890f, -0.890f},
                                               {-1.780f, 0.000f, 0.000f}, {-0.890f, -0.890f, 0.890f}, {0.000f, 0.000f, 1.780f},
                                               {0.000f, -1.780f, 0.000f}};
    // Chairs: the methyl on atom 4 equatorial (trans) or axial (cis).
    auto chair = [](bool axial) {
        return std::vector<test::Xyz>{{2.865f, 0.000f, -0.247f}, {1.450f, 0.000f, 0.250f},  {0.725f, 1.256f, -0.250f},
                                      {-0.725f, 1.256f, 0.250f}, {-1.450f, 0.000f, -0.250f},
                                      axial ? test::Xyz{-1.450f, 0.000f, -1.750f} : test::Xyz{-2.865f, 0.000f, 0.247f},
                                      {-0.725f, -1.256f, 0.250f}, {0.725f, -1.256f, -0.250f}};
    };
    // 3-quinuclidinol: the cage with the oxygen on atom 1, on either side.
    auto quinuclidinol = [&](bool side) {
        std::vector<test::Xyz> xyz = {side ? test::Xyz{2.420f, 0.055f, -1.270f} : test::Xyz{1.258f, 2.069f, -1.270f}};
        for (int i : {0, 1, 2, 3, 4, 5, 6, 7})
            xyz.push_back(cage[i]);
        return xyz;
    };

    struct Case
    {
        const char* name;
        std::vector<const char*> texts; // one atom order, that of the coordinates
        std::vector<test::Xyz> xyz;
        const char* expected; // the canonical SMILES of the unmarked or the given form
    } cases[] = {
        {"quinuclidine", {"C1C[N@]2CC[C@H]1CC2", "C1C[N@@]2CC[C@H]1CC2", "C1CN2CCC1CC2"}, cage, "C1CN2CCC1CC2"},
        {"bicyclo[2.2.2]octane", {"C1C[C@H]2CC[C@@H]1CC2", "C1C[C@@H]2CC[C@@H]1CC2", "C1CC2CCC1CC2"}, cage, "C1CC2CCC1CC2"},
        {"adamantane", {"C1[C@H]2C[C@@H]3C[C@H]1C[C@@H](C2)C3", "C1C2CC3CC1CC(C2)C3"}, adamantane, "C1C2CC3CC1CC(C2)C3"},
        {"trans-1,4-dimethylcyclohexane", {"C[C@H]1CC[C@H](C)CC1"}, chair(false), nullptr},
        {"cis-1,4-dimethylcyclohexane", {"C[C@H]1CC[C@@H](C)CC1"}, chair(true), nullptr},
        {"3-quinuclidinol", {"O[C@@H]1CN2CCC1CC2"}, quinuclidinol(true), nullptr},
        {"3-quinuclidinol, the enantiomer", {"O[C@H]1CN2CCC1CC2"}, quinuclidinol(false), nullptr},
    };

    std::vector<std::string> seen;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string expected;
        if (c.expected != nullptr)
        {
            Molecule plain;
            loadSmiles(c.expected, plain);
            expected = canonicalText(plain);
            EXPECT_EQ(std::string::npos, expected.find('@')) << expected;
        }
        for (const char* text : c.texts)
        {
            SCOPED_TRACE(text);
            Molecule mol;
            loadSmiles(text, mol);
            std::string from_smiles = canonicalText(mol);
            if (expected.empty())
                expected = from_smiles;
            EXPECT_EQ(expected, from_smiles);

            test::setCoordinates(mol, c.xyz);
            Molecule from_3d;
            test::loadV2000(test::writeV2000(mol), from_3d);
            EXPECT_EQ(expected, canonicalText(from_3d)) << "3D";

            test::flatten(mol);
            std::string drawing = test::writeV2000(mol);
            Molecule from_2d;
            test::loadV2000(drawing, from_2d);
            EXPECT_EQ(expected, canonicalText(from_2d)) << "2D\n" << drawing;
        }
        EXPECT_EQ(seen.end(), std::find(seen.begin(), seen.end(), expected));
        seen.push_back(expected);
    }
}

} // namespace tarvic

namespace tarvic
{
namespace
{

// The automorphisms that the mapping of the first path finds (subtree
// exchanges, each moving little) join the orbits as the leaves' did: in a
// tree of three-way branches the atoms of one depth form one orbit.
TEST(MoleculeAutomorphismSearchOrbits, TreeOfThreeWayBranchesHasAnOrbitPerDepth)
{
    std::string tree = "C";
    for (int level = 0; level < 4; level++)
        tree = "C(" + tree + ")(" + tree + ")" + tree;
    Molecule mol;
    loadSmiles(tree.c_str(), mol);
    ASSERT_EQ(121, mol.vertexCount());

    // Depths by a walk from the root, atom 0.
    std::vector<int> depth(mol.vertexEnd(), -1);
    std::vector<int> queue{0};
    depth[0] = 0;
    for (size_t head = 0; head < queue.size(); head++)
    {
        const Vertex& vertex = mol.getVertex(queue[head]);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
            if (depth[vertex.neiVertex(i)] == -1)
            {
                depth[vertex.neiVertex(i)] = depth[queue[head]] + 1;
                queue.push_back(vertex.neiVertex(i));
            }
    }

    for (bool final_search : {false, true})
    {
        SCOPED_TRACE(final_search);
        MoleculeAutomorphismSearch search;
        search.canonical_final_search = final_search;
        search.process(mol);
        Array<int> orbits;
        search.getCanonicallyOrderedOrbits(orbits);
        for (int a = 0; a < mol.vertexEnd(); a++)
            for (int b = 0; b < mol.vertexEnd(); b++)
                ASSERT_EQ(depth[a] == depth[b], orbits[a] == orbits[b]) << a << " " << b;
    }
}

// Copies of a component beyond the first two are left out of the search,
// and the numbering still lists every searched atom once, each copy's atoms
// in the order of the first copy's and the copies one after the other.
TEST(MoleculeAutomorphismSearchComponents, RepeatedCopiesTakeTheirPlacesInTheNumbering)
{
    std::string text = "c1ccccc1";
    for (int i = 0; i < 70; i++)
        text += ".OCC";
    Molecule mol;
    loadSmiles(text.c_str(), mol);

    MoleculeAutomorphismSearch search;
    search.canonical_final_search = true;
    search.find_canonical = true;
    search.process(mol);
    Array<int> order;
    search.getCanonicalNumbering(order);

    ASSERT_EQ(mol.vertexCount(), order.size());
    std::vector<int> seen(mol.vertexEnd(), 0);
    for (int i = 0; i < order.size(); i++)
        seen[order[i]]++;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        EXPECT_EQ(1, seen[v]) << v;
}

} // namespace
} // namespace tarvic
