// MoleculeStandardizer: the drivers' order and errors, and the steps on
// stereo, charges and bonds, fragments and coordinates and query trees.
#include "descriptors/molecule_standardizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "descriptors/standardize_options.h"
#include "formats/canonical_smiles_saver.h"
#include "formats/smiles_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "matching/molecule_substructure_matcher.h"
#include "molecule/molecule.h"
#include "molecule/molecule_cis_trans.h"
#include "molecule/molecule_stereocenters.h"
#include "molecule/query_molecule.h"
#include "molecule/tests/molecule_builder.h"

using namespace tarvic;
using tarvic::test::atom;
using tarvic::test::buildMolecule;
using tarvic::test::errorOf;

namespace
{

using QM = QueryMolecule;

void load(const char* text, Molecule& mol)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}

void loadQuery(const char* text, QueryMolecule& query)
{
    BufferScanner scanner(text);
    SmilesLoader loader(scanner);
    loader.loadSMARTS(query);
}

StandardizeOptions optionsOf(const char* text)
{
    StandardizeOptions options;
    options.parseFromString(text);
    return options;
}

template <typename M>
void run(M& mol, const char* text)
{
    MoleculeStandardizer::standardize(mol, optionsOf(text));
}

std::string canonical(Molecule& mol)
{
    Array<char> buf;
    ArrayOutput out(buf);
    CanonicalSmilesSaver saver(out);
    saver.saveMolecule(mol);
    return std::string(buf.ptr(), buf.size());
}

std::vector<int> charges(Molecule& mol)
{
    std::vector<int> result;
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        result.push_back(mol.getAtomCharge(i));
    return result;
}

bool matches(QueryMolecule& query, const char* smiles)
{
    Molecule target;
    load(smiles, target);
    MoleculeSubstructureMatcher matcher(target);
    matcher.setQuery(query);
    return matcher.find();
}

// A leaf of the code with the value somewhere in the atom's tree.
bool hasLeaf(QueryMolecule::Atom& atom, int code, int value)
{
    return atom.hasConstraintWithValue(code, value);
}

} // namespace

// ---- drivers ----

TEST(MoleculeStandardizer, NoFlagLeavesTheMoleculeAsItWas)
{
    Molecule mol;
    load("C[C@H](O)C(=O)[O-].[Na+]", mol);
    std::string before = canonical(mol);
    EXPECT_TRUE(MoleculeStandardizer::standardize(mol, StandardizeOptions()));
    EXPECT_EQ(before, canonical(mol));

    QueryMolecule query;
    loadQuery("[N+,O]-,=C", query);
    int atoms = query.vertexCount();
    EXPECT_TRUE(MoleculeStandardizer::standardize(query, StandardizeOptions()));
    EXPECT_EQ(atoms, query.vertexCount());
}

TEST(MoleculeStandardizer, StepsRunInFlagOrderAndStopAtAnError)
{
    // Center-molecule (flag 2) fails on a molecule without coordinates
    // before clear-stereo (17) and clear-charges (27) change anything,
    // whatever the order of the words.
    Molecule mol;
    load("C[C@H](O)[O-]", mol);
    EXPECT_EQ("Molecule Standardizer: Atoms coordinates are not defined",
              errorOf([&] { run(mol, "clear-stereo  clear-charges\tcenter-molecule\n"); }));
    EXPECT_EQ(1, mol.stereocenters.size());
    EXPECT_EQ(-1, mol.getAtomCharge(3));

    // The coordinates are cleared (flag 11) before flag 12 fails.
    Molecule drawn;
    buildMolecule(drawn, {atom("C").at(1, 2), atom("O").at(2, 2)}, {{0, 1, 1}});
    EXPECT_EQ("Molecule Standardizer: This option is not used for Tarvic",
              errorOf([&] { run(drawn, "clear-coordinates fix-coordinate-dimension"); }));
    EXPECT_FALSE(BaseMolecule::hasCoord(drawn));
    EXPECT_FALSE(drawn.has_xyz);

    // Step 3 runs before the molecule is emptied by step 15.
    Molecule salt;
    load("[Na+].[Cl-].CC", salt);
    run(salt, "clear-molecule remove-single-atom-fragments");
    EXPECT_EQ(0, salt.vertexCount());
}

TEST(MoleculeStandardizer, OptionErrors)
{
    const std::string prefix = "Molecule Standardizer: ";
    struct Case
    {
        const char* words;
        const char* on_molecule; // nullptr: no error
        const char* on_query;
    } cases[] = {
        {"remove-molecule", "Not implemented yet", "Not implemented yet"},
        {"fix-coordinate-dimension", "This option is not used for Tarvic", "This option is not used for Tarvic"},
        {"clear-pi-bonds", "This option is not used for Tarvic", "This option is not used for Tarvic"},
        {"clear-query-info", "This option is not used for Tarvic", "This option is not used for Tarvic"},
        {"make-non-h-atoms-a-atoms", "This option is available only for QueryMolecule object", nullptr},
        {"make-non-c-h-atoms-q-atoms", "This option is available only for QueryMolecule object", nullptr},
        {"clear-atom-labels", "This option is available only for QueryMolecule object?",
         "This option is available only for QueryMolecule object?"},
        {"clear-bond-labels", "This option is available only for QueryMolecule object?",
         "This option is available only for QueryMolecule object?"},
        {"localize-markush-r-atoms-on-rings", "This option is available only for QueryMolecule object?", nullptr},
        {"standardize-stereo", nullptr, "This option is not available for QueryMolecule object"},
        {"standardize-charges", nullptr, "This option is not available for QueryMolecule object"},
        {"neutralize-bonded-zwitterions", nullptr, "This option is not available for QueryMolecule object"},
        {"remove-extra-stereo-bonds", "Atoms coordinates are not defined", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.words);
        Molecule mol;
        load("CC(=O)N", mol);
        EXPECT_EQ(c.on_molecule ? prefix + c.on_molecule : "no error", errorOf([&] { run(mol, c.words); }));
        QueryMolecule query;
        loadQuery("CC(=O)N", query);
        EXPECT_EQ(c.on_query ? prefix + c.on_query : "no error", errorOf([&] { run(query, c.words); }));
    }

    // The query is left as it was by the steps it does not run.
    QueryMolecule query;
    loadQuery("[#7]C", query);
    run(query, "localize-markush-r-atoms-on-rings remove-extra-stereo-bonds");
    EXPECT_EQ(7, query.getAtomNumber(0));
    EXPECT_EQ(2, query.vertexCount());
}

TEST(MoleculeStandardizer, WrappersBumpTheEditRevision)
{
    Molecule mol;
    load("C[O-]", mol);
    unsigned long before = mol.getEditRevision();
    EXPECT_TRUE(mol.standardize(optionsOf("clear-charges")));
    EXPECT_GT(mol.getEditRevision(), before);
    EXPECT_EQ(0, mol.getAtomCharge(1));

    QueryMolecule query;
    loadQuery("[N+]", query);
    before = query.getEditRevision();
    EXPECT_TRUE(query.standardize(StandardizeOptions()));
    EXPECT_GT(query.getEditRevision(), before);
}

// ---- charges and bonds ----

TEST(MoleculeStandardizer, StandardizeCharges)
{
    struct Case
    {
        const char* smiles;
        std::vector<int> charges;
    } cases[] = {
        {"CN(C)(C)O", {0, 1, 0, 0, -1}},       // amine oxide with a neutral nitrogen
        {"CN(=O)=O", {0, 1, -1, 0}},           // nitro: one oxygen takes the charge
        {"[O]n1ccccc1", {-1, 1, 0, 0, 0, 0, 0}}, // pyridine N-oxide drawn neutral
        {"C=N(C)C", {0, 1, 0, 0}},             // two single bonds and a double one
        {"CO(C)C", {0, 1, 0, 0}},              // oxonium
        {"C=[S]C", {0, 1, 0}},                 // sulfonium by a double and a single bond
        {"[Cl].CCl", {-1, 0, 0}},              // only the free chlorine
        {"[I+]", {-1}},                        // the present charge is not read
        {"CC", {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        Molecule mol;
        load(c.smiles, mol);
        run(mol, "standardize-charges");
        EXPECT_EQ(c.charges, charges(mol));
    }

    Molecule nitro;
    load("CN(=O)=O", nitro);
    run(nitro, "standardize-charges");
    EXPECT_EQ(1, nitro.getBondOrder(nitro.findEdgeIndex(1, 2)));
    EXPECT_EQ(2, nitro.getBondOrder(nitro.findEdgeIndex(1, 3)));
}

TEST(MoleculeStandardizer, NeutralizeBondedZwitterions)
{
    struct Case
    {
        const char* smiles;
        int beg, end;
        std::vector<int> charges;
        int order;
    } cases[] = {
        {"C[N+](C)(C)[O-]", 1, 4, {0, 0, 0, 0, 0}, 2},
        {"[C+]#[C-]", 0, 1, {1, -1}, 3},
        {"[c-]1cccc[n+]1", 0, 5, {0, 0, 0, 0, 0, 0}, 4},
        {"[CH2-][N+]#N", 0, 1, {0, 0, 0}, 2},
        // One unit per bond and visit: -2 next to +1 ends at -1.
        {"[O-2][N+](C)(C)C", 0, 1, {-1, 0, 0, 0, 0}, 2},
        // Oxygen is no centre of its own; reached from the nitrogen.
        {"[O-][NH3+]", 0, 1, {0, 0}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        Molecule mol;
        load(c.smiles, mol);
        run(mol, "neutralize-bonded-zwitterions");
        EXPECT_EQ(c.charges, charges(mol));
        EXPECT_EQ(c.order, mol.getBondOrder(mol.findEdgeIndex(c.beg, c.end)));
    }
}

TEST(MoleculeStandardizer, ChargesIsotopesValencesLabelsAndOrders)
{
    Molecule mol;
    load("[13CH3][N+](=O)[O-].[2H]O.c1ccccc1C#N", mol);
    run(mol, "clear-charges clear-isotopes");
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        EXPECT_EQ(0, mol.getAtomCharge(i));
        EXPECT_EQ(0, mol.getAtomIsotope(i));
    }

    run(mol, "make-all-bonds-single");
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        EXPECT_EQ(1, mol.getBondOrder(e));

    Molecule labels;
    load("[NH4+].[H][H].*C[Cl]", labels);
    run(labels, "make-non-h-atoms-c-atoms");
    EXPECT_EQ(6, labels.getAtomNumber(0));
    EXPECT_EQ(0, labels.getAtomCharge(0));
    EXPECT_EQ(1, labels.getAtomNumber(1));
    EXPECT_TRUE(labels.isPseudoAtom(3));
    EXPECT_EQ(6, labels.getAtomNumber(5));
}

// Mended: the explicit valence is dropped rather than set to 0, which would
// state a valence of zero that no atom with bonds can have.
TEST(MoleculeStandardizer, ClearUnusualValenceDropsTheGivenValence)
{
    Molecule mol;
    buildMolecule(mol, {atom("C"), atom("C"), atom("N")}, {{0, 1, 1}, {1, 2, 1}});
    mol.setExplicitValence(1, 3);
    mol.setExplicitValence(2, 5);
    EXPECT_EQ(1, mol.getImplicitH(1));
    run(mol, "clear-unusual_valence");
    EXPECT_FALSE(mol.isExplicitValenceSet(1));
    EXPECT_FALSE(mol.isExplicitValenceSet(2));
    EXPECT_EQ(-1, mol.getExplicitValence(1));
    EXPECT_EQ(2, mol.getImplicitH(1));
    EXPECT_EQ(2, mol.getImplicitH(2));
    EXPECT_EQ(3, mol.getImplicitH(0));
}

TEST(MoleculeStandardizer, DativeAndHydrogenBonds)
{
    // Coordination bonds: platinum to a nitrogen whose valence cannot be
    // computed with the bond counted becomes order 0; to an ammine nitrogen
    // and to chlorine (no metal, no non-metal) it stays single.
    Molecule complex;
    load("CN(C)(C)[Pt](N)Cl", complex);
    EXPECT_EQ(-1, complex.getAtomValence_NoThrow(1, -1));
    run(complex, "create-coordination-bonds");
    EXPECT_EQ(0, complex.getBondOrder(complex.findEdgeIndex(1, 4)));
    EXPECT_EQ(1, complex.getBondOrder(complex.findEdgeIndex(4, 5)));
    EXPECT_EQ(1, complex.getBondOrder(complex.findEdgeIndex(4, 6)));

    // A hydrogen bridging two oxygens keeps its bond to the second; a later
    // hydrogen whose first neighbour already has one bonds to its other.
    Molecule bridged;
    buildMolecule(bridged, {atom("O"), atom("H"), atom("O"), atom("H"), atom("N")},
                  {{0, 1, 1}, {1, 2, 1}, {0, 3, 1}, {3, 4, 1}});
    run(bridged, "create-hydrogen-bonds");
    EXPECT_EQ(0, bridged.getBondOrder(bridged.findEdgeIndex(0, 1)));
    EXPECT_EQ(1, bridged.getBondOrder(bridged.findEdgeIndex(1, 2)));
    EXPECT_EQ(1, bridged.getBondOrder(bridged.findEdgeIndex(0, 3)));
    EXPECT_EQ(0, bridged.getBondOrder(bridged.findEdgeIndex(3, 4)));

    // Clearing: dative bonds join two non-hydrogens, hydrogen bonds have a
    // hydrogen end; the atoms stay.
    for (bool dative : {true, false})
    {
        SCOPED_TRACE(dative);
        Molecule mol;
        buildMolecule(mol, {atom("N"), atom("Pt"), atom("H"), atom("O")}, {{0, 1, 0}, {2, 3, 0}, {0, 2, 1}});
        run(mol, dative ? "clear-dative-bonds" : "clear-hydrogen-bonds");
        EXPECT_EQ(4, mol.vertexCount());
        EXPECT_EQ(dative, mol.findEdgeIndex(0, 1) < 0);
        EXPECT_EQ(!dative, mol.findEdgeIndex(2, 3) < 0);
        EXPECT_GE(mol.findEdgeIndex(0, 2), 0);
    }
}

TEST(MoleculeStandardizer, MetalAndNonMetalAtoms)
{
    for (int element : {6, 7, 8, 15, 16, 34})
    {
        EXPECT_TRUE(MoleculeStandardizer::_isNonMetalAtom(element)) << element;
        EXPECT_FALSE(MoleculeStandardizer::_isMetalAtom(element)) << element;
    }
    for (int element : {1, 3, 5, 11, 14, 26, 33, 52, 78, 118})
        EXPECT_TRUE(MoleculeStandardizer::_isMetalAtom(element)) << element;
    for (int element : {9, 17, 35, 53, 85, 2, 10, 18, 36, 54, 86, 0, -1, 119, 120, 121})
    {
        EXPECT_FALSE(MoleculeStandardizer::_isMetalAtom(element)) << element;
        EXPECT_FALSE(MoleculeStandardizer::_isNonMetalAtom(element)) << element;
    }
}

// ---- fragments and coordinates ----

TEST(MoleculeStandardizer, Fragments)
{
    struct Case
    {
        const char* smiles;
        const char* words;
        const char* expected; // canonical SMILES of what stays
    } cases[] = {
        {"[Na+].[Cl-].OC(=O)c1ccccc1", "keep-largest-fragment", "OC(=O)c1ccccc1"},
        {"[Na+].[Cl-].OC(=O)c1ccccc1", "keep-smallest-fragment", "[Na+]"},
        {"[Na+].[Cl-].OC(=O)c1ccccc1", "remove-largest-fragment", "[Na+].[Cl-]"},
        {"CCO.OCC", "keep-largest-fragment", "CCO"},
        {"CCO", "remove-largest-fragment", "CCO"},
        {"[Na].[H].CC", "remove-single-atom-fragments", "[H].CC"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.smiles) + " " + c.words);
        Molecule mol;
        load(c.smiles, mol);
        run(mol, c.words);
        Molecule expected;
        load(c.expected, expected);
        EXPECT_EQ(canonical(expected), canonical(mol));
    }

    // Of two equal fragments the one with the lower atom index stays.
    Molecule twins;
    load("CCO.CCN", twins);
    run(twins, "keep-largest-fragment");
    EXPECT_EQ(3, twins.vertexCount());
    EXPECT_TRUE(twins.hasVertex(0));

    // A zero-order bond holds a fragment together.
    Molecule held;
    buildMolecule(held, {atom("Pt"), atom("N"), atom("Na")}, {{0, 1, 0}});
    run(held, "remove-single-atom-fragments");
    EXPECT_EQ(2, held.vertexCount());
}

TEST(MoleculeStandardizer, CenterMolecule)
{
    struct Case
    {
        float x0, x1;
    } cases[] = {{0, 10}, {-3, 7}, {2000000, 2000010}, {-2000010, -2000000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x0);
        Molecule mol;
        buildMolecule(mol, {atom("C").at(c.x0, 3, 1), atom("O").at(c.x1, 5, 2)}, {{0, 1, 1}});
        run(mol, "center-molecule");
        EXPECT_FLOAT_EQ(-5, mol.getAtomXyz(0).x);
        EXPECT_FLOAT_EQ(5, mol.getAtomXyz(1).x);
        EXPECT_FLOAT_EQ(-1, mol.getAtomXyz(0).y);
        EXPECT_FLOAT_EQ(-0.5f, mol.getAtomXyz(0).z);
    }

    Molecule flat;
    load("CC", flat);
    EXPECT_EQ("Molecule Standardizer: Atoms coordinates are not defined", errorOf([&] { run(flat, "center-molecule"); }));
}

TEST(MoleculeStandardizer, StraightenTripleBondsAndAllenes)
{
    // C0-C1#C2-C3 with C1 bent out of line, then C2 tested against C1's new
    // place.
    Molecule alkyne;
    buildMolecule(alkyne, {atom("C").at(0, 0), atom("C").at(1, 1), atom("C").at(2, 0), atom("C").at(3, 0)},
                  {{0, 1, 1}, {1, 2, 3}, {2, 3, 1}});
    run(alkyne, "straighten-triple-bonds");
    EXPECT_FLOAT_EQ(1, alkyne.getAtomXyz(1).x);
    EXPECT_FLOAT_EQ(0, alkyne.getAtomXyz(1).y);
    EXPECT_FLOAT_EQ(2, alkyne.getAtomXyz(2).x);
    EXPECT_FLOAT_EQ(0, alkyne.getAtomXyz(2).y);

    // An allene carbon moves; a ketene carbon (one double bond to oxygen)
    // stays.
    Molecule allene;
    buildMolecule(allene, {atom("C").at(0, 0), atom("C").at(1, 1), atom("C").at(2, 0), atom("C").at(5, 0),
                           atom("C").at(6, 1), atom("O").at(7, 0)},
                  {{0, 1, 2}, {1, 2, 2}, {3, 4, 2}, {4, 5, 2}});
    run(allene, "straighten-allenes");
    EXPECT_FLOAT_EQ(0, allene.getAtomXyz(1).y);
    EXPECT_FLOAT_EQ(1, allene.getAtomXyz(4).y);

    // An atom on its neighbour's spot has no direction there: it moves to
    // the midpoint, and stays where both neighbours share its spot.
    Molecule overlap;
    buildMolecule(overlap, {atom("C").at(1, 1), atom("C").at(1, 1), atom("C").at(3, 1)}, {{0, 1, 1}, {1, 2, 3}});
    EXPECT_FALSE(MoleculeStandardizer::isFragmentLinear(overlap, 1));
    run(overlap, "straighten-triple-bonds");
    EXPECT_FLOAT_EQ(2, overlap.getAtomXyz(1).x);
    Molecule collapsed;
    buildMolecule(collapsed, {atom("C").at(1, 1), atom("C").at(1, 1), atom("C").at(1, 1)}, {{0, 1, 1}, {1, 2, 3}});
    run(collapsed, "straighten-triple-bonds");
    EXPECT_FLOAT_EQ(1, collapsed.getAtomXyz(1).x);

    Molecule straight;
    buildMolecule(straight, {atom("C").at(0, 0), atom("C").at(1, 0), atom("N").at(2, 0)}, {{0, 1, 1}, {1, 2, 3}});
    EXPECT_TRUE(MoleculeStandardizer::isFragmentLinear(straight, 1));

    const std::string too_few = "Molecule Standardizer: Atoms coordinates are not defined or too few atoms";
    Molecule one;
    buildMolecule(one, {atom("C").at(1, 1)}, {});
    EXPECT_EQ(too_few, errorOf([&] { run(one, "straighten-triple-bonds"); }));
    Molecule two;
    buildMolecule(two, {atom("C").at(1, 1), atom("C").at(2, 1)}, {{0, 1, 2}});
    EXPECT_EQ(too_few, errorOf([&] { run(two, "straighten-allenes"); }));
    Molecule flat;
    load("CC#CC", flat);
    EXPECT_EQ(too_few, errorOf([&] { run(flat, "straighten-triple-bonds"); }));
}

// ---- stereo ----

TEST(MoleculeStandardizer, StandardizeStereo)
{
    // A possible centre gets type any; a marked symmetric one keeps its
    // entry with type 0.
    Molecule butanol;
    load("CC(O)CC", butanol);
    run(butanol, "standardize-stereo");
    EXPECT_EQ(MoleculeStereocenters::STEREO_ANY, butanol.stereocenters.getType(1));

    Molecule symmetric;
    load("C[C@H](C)O", symmetric);
    run(symmetric, "standardize-stereo");
    EXPECT_TRUE(symmetric.stereocenters.exists(1));
    EXPECT_EQ(0, symmetric.stereocenters.getType(1));

    // A real centre keeps its configuration.
    Molecule alanine;
    load("N[C@@H](C)C(=O)O", alanine);
    run(alanine, "standardize-stereo");
    EXPECT_EQ(MoleculeStereocenters::STEREO_ABS, alanine.stereocenters.getType(1));

    // A double bond that could carry a configuration is marked either; one
    // whose end carries two equal ethyl groups is not.
    Molecule butene;
    load("CC=CC.CCC(CC)=CC", butene);
    run(butene, "standardize-stereo");
    EXPECT_EQ(BOND_EITHER, butene.getBondDirection(butene.findEdgeIndex(1, 2)));
    EXPECT_EQ(0, butene.cis_trans.getParity(butene.findEdgeIndex(1, 2)));
    int symmetric_bond = butene.findEdgeIndex(6, 9);
    ASSERT_GE(symmetric_bond, 0);
    EXPECT_TRUE(MoleculeCisTrans::isGeomStereoBond(butene, symmetric_bond, nullptr, false));
    EXPECT_EQ(0, butene.getBondDirection(symmetric_bond));
}

TEST(MoleculeStandardizer, ClearingStereo)
{
    Molecule mol;
    load("C/C=C/C.C[C@H](O)CC.F[C@@H](Cl)Br", mol);
    int double_bond = mol.findEdgeIndex(1, 2);

    Molecule trans;
    trans.clone(mol, nullptr, nullptr, 0);
    run(trans, "clear-cis-trans-bond-stereo");
    EXPECT_EQ(BOND_EITHER, trans.getBondDirection(double_bond));
    EXPECT_EQ(0, trans.cis_trans.getParity(double_bond));

    Molecule all;
    all.clone(mol, nullptr, nullptr, 0);
    run(all, "clear-stereo");
    EXPECT_EQ(0, all.stereocenters.size());
    EXPECT_EQ(0, all.cis_trans.getParity(double_bond));

    Molecule enhanced;
    enhanced.clone(mol, nullptr, nullptr, 0);
    run(enhanced, "clear-enhanced-stereo");
    EXPECT_EQ(2, enhanced.stereocenters.size());
    EXPECT_EQ(0, enhanced.stereocenters.getType(5));

    // Unknown stereo: centres of type any lose their meaning, either bonds
    // their marks.
    Molecule unknown;
    unknown.clone(mol, nullptr, nullptr, 0);
    unknown.stereocenters.setType(5, MoleculeStereocenters::STEREO_ANY);
    unknown.setBondDirection(double_bond, BOND_EITHER);
    unknown.cis_trans.setParity(double_bond, 0);
    Molecule atoms_only;
    atoms_only.clone(unknown, nullptr, nullptr, 0);
    run(unknown, "clear-unknown-stereo");
    EXPECT_EQ(0, unknown.stereocenters.getType(5));
    EXPECT_EQ(MoleculeStereocenters::STEREO_ABS, unknown.stereocenters.getType(10));
    EXPECT_EQ(0, unknown.getBondDirection(double_bond));
    atoms_only.setBondDirection(double_bond, BOND_EITHER);
    run(atoms_only, "clear-unknown-atom-stereo");
    EXPECT_EQ(0, atoms_only.stereocenters.getType(5));
    EXPECT_EQ(BOND_EITHER, atoms_only.getBondDirection(double_bond));
    run(atoms_only, "clear-unknown-cis-trans-bond-stereo");
    EXPECT_EQ(0, atoms_only.getBondDirection(double_bond));

    // Without registered cis-trans bonds the either mark stays.
    Molecule unregistered;
    buildMolecule(unregistered, {atom("C"), atom("C"), atom("C"), atom("C")}, {{0, 1, 1}, {1, 2, 2, BOND_EITHER}, {2, 3, 1}});
    unregistered.cis_trans.clear();
    run(unregistered, "clear-unknown-cis-trans-bond-stereo");
    EXPECT_EQ(BOND_EITHER, unregistered.getBondDirection(1));
}

TEST(MoleculeStandardizer, Wedges)
{
    // A centre (atom 0) with wedges to a ring carbon, a chain carbon and a
    // chain oxygen keeps only the oxygen's.
    Molecule wedged;
    buildMolecule(wedged,
                  {atom("C").at(0, 0), atom("C").at(1, 0.5f), atom("C").at(1.5f, -0.5f), atom("C").at(0.5f, -1),
                   atom("C").at(-1, 0.5f), atom("O").at(0, 1.2f)},
                  {{0, 1, 1, BOND_UP}, {1, 2, 1}, {2, 3, 1}, {3, 0, 1}, {0, 4, 1, BOND_UP}, {0, 5, 1, BOND_UP}});
    wedged.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 0, false);
    run(wedged, "remove-extra-stereo-bonds");
    EXPECT_EQ(0, wedged.getBondDirection(wedged.findEdgeIndex(0, 1)));
    EXPECT_EQ(0, wedged.getBondDirection(wedged.findEdgeIndex(0, 4)));
    EXPECT_EQ(BOND_UP, wedged.getBondDirection(wedged.findEdgeIndex(0, 5)));

    // Wedges at atoms that are no centre go.
    Molecule stray;
    buildMolecule(stray, {atom("C").at(0, 0), atom("C").at(1, 0)}, {{0, 1, 1, BOND_DOWN}});
    run(stray, "remove-extra-stereo-bonds");
    EXPECT_EQ(0, stray.getBondDirection(0));

    // Fix-direction moves a ring wedge of a ring centre to its methyl bond.
    Molecule ring;
    buildMolecule(ring,
                  {atom("C").at(0, 0), atom("C").at(1, 0.5f), atom("C").at(1.5f, -0.5f), atom("C").at(0.5f, -1),
                   atom("C").at(-1, 0.5f), atom("C").at(5, 5)},
                  {{0, 1, 1, BOND_DOWN}, {1, 2, 1}, {2, 3, 1}, {3, 0, 1}, {0, 4, 1}, {4, 5, 1, BOND_UP}});
    ring.stereocenters.add(0, MoleculeStereocenters::STEREO_ABS, 0, false);
    run(ring, "fix-direction-of-wedge-bonds");
    EXPECT_EQ(0, ring.getBondDirection(ring.findEdgeIndex(0, 1)));
    EXPECT_EQ(BOND_DOWN, ring.getBondDirection(ring.findEdgeIndex(0, 4)));
    EXPECT_EQ(0, ring.getBondDirection(ring.findEdgeIndex(4, 5))); // atom 4 is no centre
}

TEST(MoleculeStandardizer, StereoFromCoordinatesAndWedgesAnew)
{
    // 3D coordinates and no wedges: the centre comes from the 3D pass.
    Molecule mol;
    buildMolecule(mol, {atom("C").at(0, 0, 0), atom("F").at(1, 1, 1), atom("Cl").at(1, -1, -1), atom("Br").at(-1, 1, -1),
                        atom("I").at(-1, -1, 1)},
                  {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}});
    run(mol, "set-stereo-from-coordinates");
    EXPECT_EQ(MoleculeStereocenters::STEREO_ABS, mol.stereocenters.getType(0));

    // The wedge placed anew expresses the same centre.
    mol.stereocenters.markBonds();
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        mol.setBondDirection(e, 0);
    for (int i = 0; i < 5; i++)
        mol.setAtomXyz(i, mol.getAtomXyz(i).x, mol.getAtomXyz(i).y + 0.3f * i, 0);
    run(mol, "reposition-stereo-bonds");
    int wedges = 0;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        wedges += mol.getBondDirection(e) != 0 ? 1 : 0;
    EXPECT_EQ(1, wedges);

    Molecule flat;
    load("CC", flat);
    for (const char* words : {"set-stereo-from-coordinates", "reposition-stereo-bonds", "reposition-axial-stereo-bonds"})
        EXPECT_EQ("Molecule Standardizer: Atoms coordinates are not defined", errorOf([&] { run(flat, words); })) << words;
}

// ---- queries ----

TEST(MoleculeStandardizer, QueryTrees)
{
    QueryMolecule charged;
    loadQuery("[N+]", charged);
    run(charged, "clear-charges");
    EXPECT_EQ(7, charged.getAtomNumber(0));
    EXPECT_TRUE(hasLeaf(charged.getAtom(0), QM::ATOM_CHARGE, 0));
    EXPECT_FALSE(hasLeaf(charged.getAtom(0), QM::ATOM_CHARGE, 1));
    EXPECT_TRUE(matches(charged, "N"));
    EXPECT_FALSE(matches(charged, "[NH4+]"));

    QueryMolecule bonds;
    loadQuery("C-,=C~C", bonds);
    run(bonds, "make-all-bonds-single");
    EXPECT_EQ(1, bonds.getBondOrder(0));
    EXPECT_EQ(1, bonds.getBondOrder(1));

    QueryMolecule list;
    loadQuery("[N,O]C[#1]", list);
    run(list, "make-non-h-atoms-c-atoms");
    EXPECT_EQ(6, list.getAtomNumber(0));
    EXPECT_EQ(1, list.getAtomNumber(2));

    QueryMolecule any;
    loadQuery("C[#1]", any);
    run(any, "make-non-h-atoms-a-atoms");
    EXPECT_TRUE(matches(any, "N"));
    EXPECT_EQ(1, any.getAtomNumber(1));

    QueryMolecule hetero;
    loadQuery("CN", hetero);
    run(hetero, "make-non-c-h-atoms-q-atoms");
    EXPECT_EQ(6, hetero.getAtomNumber(0));
    EXPECT_TRUE(matches(hetero, "CO"));
    EXPECT_FALSE(matches(hetero, "CC"));
}

// Mended: the old isotope (valence) leaves go before the new one is added,
// so the atom demands isotope (valence) 0 and nothing else about it.
TEST(MoleculeStandardizer, QueryIsotopeAndValenceAreReplaced)
{
    QueryMolecule carbon13;
    loadQuery("[13C]", carbon13);
    run(carbon13, "clear-isotopes");
    EXPECT_EQ(6, carbon13.getAtomNumber(0));
    EXPECT_TRUE(hasLeaf(carbon13.getAtom(0), QM::ATOM_ISOTOPE, 0));
    EXPECT_FALSE(hasLeaf(carbon13.getAtom(0), QM::ATOM_ISOTOPE, 13));
    EXPECT_TRUE(matches(carbon13, "C"));
    EXPECT_FALSE(matches(carbon13, "[13CH4]"));

    QueryMolecule valence;
    loadQuery("[v5]", valence);
    run(valence, "clear-unusual_valence");
    EXPECT_TRUE(hasLeaf(valence.getAtom(0), QM::ATOM_VALENCE, 0));
    EXPECT_FALSE(hasLeaf(valence.getAtom(0), QM::ATOM_VALENCE, 5));
}

TEST(MoleculeStandardizer, QueryBondSteps)
{
    // On a query the valence test always fails: a fixed single bond from a
    // non-metal to a metal becomes order 0.
    QueryMolecule complex;
    loadQuery("N-[Pt]-Cl", complex);
    run(complex, "create-coordination-bonds");
    EXPECT_EQ(0, complex.getBondOrder(0));
    EXPECT_EQ(1, complex.getBondOrder(1));

    QueryMolecule bridged;
    loadQuery("O-[#1]-O", bridged);
    run(bridged, "create-hydrogen-bonds");
    EXPECT_EQ(0, bridged.getBondOrder(0));
    EXPECT_EQ(1, bridged.getBondOrder(1));
}
