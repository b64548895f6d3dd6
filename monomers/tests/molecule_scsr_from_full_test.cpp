// Full structures to template form: replacements, modified monomers, the
// refused template lists, the sequence numbering, the matched-fragment
// superatom, and the template form written as V3000 and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "formats/molfile_saver.h"
#include "interchange/inchi_wrapper.h"
#include "interchange/tests/rdkit_smiles.h"
#include "layout/molfile_layout.h"
#include "monomers/molecule_scsr.h"
#include "monomers/tests/scsr_fixtures.h"

using namespace tarvic;
using namespace scsr_test;

namespace
{

// Gly, Ala and Ser as class "AA" templates, each with its natural
// replacement text.
void aminoAcidTemplates(ObjArray<TGroup>& templates)
{
    Template gly = glycine(), ala = alanine(), ser = serine();
    gly.header += " NATREPLACE=AA/G";
    ala.header += " NATREPLACE=AA/A";
    ser.header += " NATREPLACE=AA/S";
    loadTemplates({gly, ala, ser}, templates);
}

std::vector<int> templateAtoms(Molecule& mol)
{
    std::vector<int> atoms;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        if (mol.isTemplateAtom(v))
            atoms.push_back(v);
    return atoms;
}

int templateAtomNamed(Molecule& mol, const char* name)
{
    // Returns the first match in index order. The -1 for no match also serves the tests that
    // expect a residue not to become a template atom.
    for (int v : templateAtoms(mol))
        if (std::string(mol.getTemplateAtom(v)) == name)
            return v;
    return -1;
}

int attachedAt(Molecule& mol, int atom, const char* id)
{
    Array<char> name;
    // The id is read with its terminating zero, the form in which the numbering code compares the
    // ids of attachment records.
    name.readString(id, true);
    return mol.getTemplateAtomAttachmentPointById(atom, name);
}

std::map<std::string, int> storedTemplates(Molecule& mol)
{
    std::map<std::string, int> names;
    // Counts each name instead of only listing it, so a template stored twice shows as 2 and fails
    // the comparison with the expected map.
    for (int i = mol.tgroups.begin(); i != mol.tgroups.end(); i = mol.tgroups.next(i))
        names[text(mol.tgroups.getTGroup(i).template_name)]++;
    return names;
}

// Gly, Ala and Ser from the amine end: 4 + 5 + 7 heavy atoms, the last of them the acid's
// hydroxyl. No configuration is written.
const char* const GLY_ALA_SER = "NCC(=O)NC(C)C(=O)NC(CO)C(=O)O";

} // namespace

TEST(TransformFullCTABtoSCSR, PeptideBecomesNumberedTemplateAtomsAndComesBack)
{
    Molecule mol;
    loadSmiles(GLY_ALA_SER, mol);
    // Taken before the conversion, which changes the molecule in place; it is the text the
    // expanded form must give again.
    std::string start = canonicalHeavy(mol);
    ObjArray<TGroup> templates;
    aminoAcidTemplates(templates);

    EXPECT_EQ(0, transformFullCTABtoSCSR(mol, templates));

    // Sixteen heavy atoms end as three vertices, so the terminal hydroxyl has gone into serine's
    // template atom too and no ordinary atom is left.
    ASSERT_EQ(3, mol.vertexCount());
    int gly = templateAtomNamed(mol, "Gly"), ala = templateAtomNamed(mol, "Ala"), ser = templateAtomNamed(mol, "Ser");
    // These stop the test on a missing residue, because the indices go straight into the accessors
    // below and -1 names no atom.
    ASSERT_NE(-1, gly);
    ASSERT_NE(-1, ala);
    ASSERT_NE(-1, ser);
    EXPECT_EQ(1, mol.getTemplateAtomSeqid(gly));
    EXPECT_EQ(2, mol.getTemplateAtomSeqid(ala));
    EXPECT_EQ(3, mol.getTemplateAtomSeqid(ser));
    EXPECT_STREQ("AA", mol.getTemplateAtomClass(ala));
    EXPECT_EQ(2, mol.edgeCount());
    // Each link has to be named from both ends: the "Br" of one residue and the "Al" of the next
    // point at each other. The missing "Al" at Gly is what marks it as the start of the chain, and
    // the missing "Br" at Ser marks the end.
    EXPECT_EQ(ala, attachedAt(mol, gly, "Br"));
    EXPECT_EQ(gly, attachedAt(mol, ala, "Al"));
    EXPECT_EQ(ser, attachedAt(mol, ala, "Br"));
    EXPECT_EQ(ala, attachedAt(mol, ser, "Al"));
    EXPECT_EQ(-1, attachedAt(mol, gly, "Al"));
    EXPECT_EQ(-1, attachedAt(mol, ser, "Br"));
    EXPECT_EQ((std::map<std::string, int>{{"Gly", 1}, {"Ala", 1}, {"Ser", 1}}), storedTemplates(mol));
    // The caller's templates are left sorted, largest first.
    EXPECT_EQ("Ser", text(templates[0].template_name));

    transformSCSRtoFullCTAB(mol);
    EXPECT_EQ(start, canonicalHeavy(mol));
}

TEST(TransformFullCTABtoSCSR, FirstPassOnlyLeavesIdsUnset)
{
    Molecule mol;
    // Two glycines, then an aminobenzoic acid that no template fits, so its ring stays drawn and
    // its bond orders can be looked at after the conversion.
    loadSmiles("NCC(=O)NCC(=O)Nc1ccc(cc1)C(=O)O", mol);
    mol.scsr_first_pass_only = true;
    ObjArray<TGroup> templates;
    aminoAcidTemplates(templates);

    transformFullCTABtoSCSR(mol, templates);

    std::vector<int> atoms = templateAtoms(mol);
    ASSERT_EQ(2u, atoms.size());
    for (int v : atoms)
        EXPECT_EQ(-1, mol.getTemplateAtomSeqid(v));
    // Both glycines share one stored template group, hence a count of 1 for two template atoms.
    EXPECT_EQ((std::map<std::string, int>{{"Gly", 1}}), storedTemplates(mol));
    // The ring keeps the aromatic bonds of the first aromatization.
    int aromatic = 0;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        aromatic += mol.getBondOrder(e) == 4; // aromatic
    EXPECT_EQ(6, aromatic);
}

TEST(TransformFullCTABtoSCSR, ModifiedMonomerBecomesALabelledSuperatom)
{
    struct Case
    {
        const char* what;
        const char* smiles;
    };
    // Each case changes the serine in one respect (charge, isotope or configuration) and keeps its
    // heavy atoms and bonds. That is what separates a modified monomer from the serine with an
    // extra atom in the next test, which is not converted at all.
    const Case cases[] = {
        {"a deprotonated side chain", "NCC(=O)NC(C)C(=O)NC(C[O-])C(=O)O"},
        {"an isotope", "NCC(=O)NC(C)C(=O)NC([13CH2]O)C(=O)O"},
        {"a configuration the template lacks", "NCC(=O)NC(C)C(=O)N[C@@H](CO)C(=O)O"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Molecule mol;
        loadSmiles(c.smiles, mol);
        std::string start = canonicalHeavy(mol);
        ObjArray<TGroup> templates;
        aminoAcidTemplates(templates);

        transformFullCTABtoSCSR(mol, templates);

        EXPECT_EQ(2u, templateAtoms(mol).size());
        EXPECT_EQ(1, mol.getTemplateAtomSeqid(templateAtomNamed(mol, "Gly")));
        EXPECT_EQ(2, mol.getTemplateAtomSeqid(templateAtomNamed(mol, "Ala")));
        // Must stop the test when it fails, since the next line takes the first group of the pool
        // without looking whether there is one.
        ASSERT_EQ(1, mol.sgroups.getSGroupCount());
        Superatom& ser = static_cast<Superatom&>(mol.sgroups.getSGroup(mol.sgroups.begin()));
        ASSERT_EQ(SGroup::SG_TYPE_SUP, ser.type);
        EXPECT_EQ("Ser", text(ser.label));
        EXPECT_EQ("AA", text(ser.class_name));
        EXPECT_EQ("AA/S", text(ser.nat_replace));
        // The numbering runs on through the superatom: it gets 3 after Gly's 1 and Ala's 2,
        // although it is no template atom.
        EXPECT_EQ(3, ser.seq_id);
        // The nitrogen, the alpha carbon, the side chain's carbon and oxygen, and the carbonyl's
        // carbon and oxygen. The terminal hydroxyl is the seventh heavy atom of the residue and
        // stays outside the group.
        EXPECT_EQ(6, ser.atoms.size());
        // No template group is left for it.
        EXPECT_EQ((std::map<std::string, int>{{"Gly", 1}, {"Ala", 1}}), storedTemplates(mol));

        // Nothing of the modification is lost.
        transformSCSRtoFullCTAB(mol);
        EXPECT_EQ(start, canonicalHeavy(mol));
    }
}

TEST(TransformFullCTABtoSCSR, ResidueWithAnExtraSideChainAtomStaysDrawn)
{
    Molecule mol;
    loadSmiles("NCC(=O)NC(C)C(=O)NC(COC)C(=O)O", mol);
    ObjArray<TGroup> templates;
    aminoAcidTemplates(templates);

    transformFullCTABtoSCSR(mol, templates);

    // The serine template fits all but the methyl, yet the bond to that methyl leaves the match
    // where the template has no attachment point. The smaller templates must not take the backbone
    // either, as that would cut the side chain off the alpha carbon; so the count stays at Gly and
    // Ala.
    EXPECT_EQ(2u, templateAtoms(mol).size());
    EXPECT_EQ(-1, templateAtomNamed(mol, "Ser"));
    EXPECT_EQ(0, mol.sgroups.getSGroupCount());
    EXPECT_EQ(2 + 8, mol.vertexCount()); // the O-methyl serine's eight heavy atoms
    EXPECT_EQ(2, mol.getTemplateAtomSeqid(templateAtomNamed(mol, "Ala")));
}

TEST(TransformFullCTABtoSCSR, MonomersAtPlainAtomsExpandOnRequest)
{
    for (bool expand : {false, true})
    {
        SCOPED_TRACE(expand);
        // Benzoyl-Gly-Ala: glycine's amine carries the benzoyl carbon.
        Molecule mol;
        loadSmiles("c1ccccc1C(=O)NCC(=O)NC(C)C(=O)O", mol);
        std::string start = canonicalHeavy(mol);
        // The switch is a field of the molecule, not an argument, so it has to be set before the
        // conversion is called.
        mol.scsr_expand_templates_at_plain_atoms = expand;
        ObjArray<TGroup> templates;
        aminoAcidTemplates(templates);

        transformFullCTABtoSCSR(mol, templates);

        int ala = templateAtomNamed(mol, "Ala");
        ASSERT_NE(-1, ala);
        // Ala is 2 in both runs: the glycine before it counts as the first monomer of the chain
        // even when it ends up expanded.
        EXPECT_EQ(2, mol.getTemplateAtomSeqid(ala));
        if (!expand)
        {
            // Glycine's "Al" names the ordinary benzoyl carbon and its "Br" names alanine, so
            // rankTemplateAtoms() gives it rank -1 and the walk starts there, not at alanine.
            EXPECT_EQ(1, mol.getTemplateAtomSeqid(templateAtomNamed(mol, "Gly")));
            EXPECT_EQ((std::map<std::string, int>{{"Gly", 1}, {"Ala", 1}}), storedTemplates(mol));
            continue;
        }
        EXPECT_EQ(-1, templateAtomNamed(mol, "Gly"));
        // With its only template atom expanded, Gly must not remain among the stored templates.
        EXPECT_EQ((std::map<std::string, int>{{"Ala", 1}}), storedTemplates(mol));
        ASSERT_EQ(1, mol.sgroups.getSGroupCount());
        Superatom& gly = static_cast<Superatom&>(mol.sgroups.getSGroup(mol.sgroups.begin()));
        // The label here is the short "G", whereas a modified monomer carries the full template
        // name, such as "Ser".
        EXPECT_EQ("G", text(gly.label));
        EXPECT_EQ(1, gly.seq_id);
        transformSCSRtoFullCTAB(mol);
        EXPECT_EQ(start, canonicalHeavy(mol));
    }
}

TEST(TransformFullCTABtoSCSR, ChemicalAndLinkerTemplatesAreSkippedOnRequest)
{
    struct Case
    {
        const char* gly_class;
        bool skip;
        size_t template_atoms;
    };
    // The first row shows that the class alone does not keep glycine from matching, and the last
    // that the switch leaves class "AA" alone. In between, 2 means that Ala and Ser were still
    // converted while the glycine stayed drawn.
    const Case cases[] = {{"CHEM", false, 3}, {"CHEM", true, 2}, {"LINKER", true, 2}, {"AA", true, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.gly_class) + (c.skip ? " skipped" : ""));
        Template gly = glycine();
        gly.header = std::string("TEMPLATE 1 ") + c.gly_class + "/Gly/G/";
        ObjArray<TGroup> templates;
        loadTemplates({gly, alanine(), serine()}, templates);
        Molecule mol;
        loadSmiles(GLY_ALA_SER, mol);
        mol.scsr_skip_chem_and_small_templates = c.skip;

        transformFullCTABtoSCSR(mol, templates);
        EXPECT_EQ(c.template_atoms, templateAtoms(mol).size());
    }
}

// A chain drawn in full from residue letters: G, A, S plain; s a
// deprotonated serine, a an alanine with a 13C methyl; m an O-methyl serine
// and h a glycine whose amide nitrogen carries a drawn hydrogen, both left
// drawn (an outside bond off the attachment points, two at one point).
std::string peptide(const std::string& sequence)
{
    std::string smiles;
    for (char c : sequence)
    {
        // Each residue starts at its nitrogen and ends at an open carbonyl carbon, so joining the
        // texts forms the amide bonds and the final "O" closes the acid: "GA" gives
        // "NCC(=O)NC(C)C(=O)O". A letter not listed here falls through to the residue of h.
        const char* residue = c == 'G'   ? "NCC(=O)"
                              : c == 'A' ? "NC(C)C(=O)"
                              : c == 'S' ? "NC(CO)C(=O)"
                              : c == 's' ? "NC(C[O-])C(=O)"
                              : c == 'a' ? "NC([13CH3])C(=O)"
                              : c == 'm' ? "NC(COC)C(=O)"
                                         : "N([H])CC(=O)";
        smiles += residue;
    }
    return smiles + "O";
}

// Every residue of a long chain is found whatever lies between them: each
// search resumes after the last hit, so a hit it skipped would stay drawn.
TEST(TransformFullCTABtoSCSR, LongChainsConvertResidueByResidue)
{
    struct Case
    {
        const char* sequence;
        int superatoms; // the charged and isotopic residues
        bool numbered;  // no residue is left drawn to split the chain
    };
    // The first row has runs of equal residues, where neighbouring hits belong to the same
    // template. The second mixes in s, a, s, a, s, s, hence 6 superatoms among 24 residues. The
    // third has three m that count as neither kind: 10 template atoms + 3 superatoms + 3 drawn =
    // 16. In the fourth a drawn h stands beside nearly every hit.
    const Case cases[] = {
        {"GASGASSSAAGGSAGSGASAGSSA", 0, true},
        {"GAsGASaSAsGGSaGSGAsAGSsA", 6, true},
        {"sGAmSAGmGSsaAGmG", 3, false},
        {"GhAhShGGhA", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sequence);
        std::string sequence = c.sequence;
        Molecule mol;
        loadSmiles(peptide(sequence).c_str(), mol);
        std::string start = canonicalHeavy(mol);
        ObjArray<TGroup> templates;
        aminoAcidTemplates(templates);

        transformFullCTABtoSCSR(mol, templates);

        int plain = 0;
        for (char r : sequence)
            plain += (r == 'G' || r == 'A' || r == 'S') ? 1 : 0;
        std::vector<int> atoms = templateAtoms(mol);
        // Only the capital letters may become template atoms; s and a are counted with the
        // superatoms below, and m and h in neither number.
        EXPECT_EQ((size_t)plain, atoms.size());
        EXPECT_EQ(c.superatoms, mol.sgroups.getSGroupCount());
        if (c.numbered)
        {
            // Template atoms and superatoms together number the chain.
            std::vector<int> ids;
            for (int v : atoms)
                ids.push_back(mol.getTemplateAtomSeqid(v));
            for (int i = mol.sgroups.begin(); i != mol.sgroups.end(); i = mol.sgroups.next(i))
                ids.push_back(static_cast<Superatom&>(mol.sgroups.getSGroup(i)).seq_id);
            std::sort(ids.begin(), ids.end());
            // Once sorted, the ids must be 1, 2, 3, ... with no gap and no repeat. The size is
            // compared as well, because a chain of 24 that lost its last residue would still show
            // a perfect 1 to 23.
            for (size_t k = 0; k < ids.size(); k++)
                EXPECT_EQ((int)k + 1, ids[k]);
            EXPECT_EQ(sequence.size(), ids.size());
        }

        transformSCSRtoFullCTAB(mol);
        EXPECT_EQ(start, canonicalHeavy(mol));
    }
}

TEST(TransformFullCTABtoSCSR, EmptyTemplateListOnlyAromatizesAndDearomatizes)
{
    Molecule mol, expected;
    // The ring is written with fixed double bonds, which aromatizing and dearomatizing may place
    // differently. The expected molecule therefore goes through the same two steps, and the result
    // is not compared with the input. The glycine part would match a template if the list held
    // one.
    loadSmiles("C1=CC=CC=C1C(=O)NCC(=O)O", mol);
    expected.clone(mol, nullptr, nullptr, 0);
    expected.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
    expected.dearomatize(AromaticityOptions(AromaticityOptions::PLAIN));
    ObjArray<TGroup> templates;

    EXPECT_EQ(0, transformFullCTABtoSCSR(mol, templates));
    EXPECT_EQ(canonicalSmiles(expected), canonicalSmiles(mol));
    EXPECT_EQ(0, mol.tgroups.getTGroupCount());
    EXPECT_EQ(0u, templateAtoms(mol).size());
}

TEST(TransformFullCTABtoSCSR, BadTemplateListIsRefusedBeforeTheMoleculeChanges)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> atoms;
        std::vector<std::string> bonds;
        std::vector<std::string> sgroups;
        const char* error;
    };
    // Both templates have atoms and bonds, but nothing to search with once leaving groups and
    // hydrogens are set aside. The class "xLgrp" in the second shows that a leaving group is known
    // by containing "LGRP" in any case, so its oxygen is no base atom.
    const Case cases[] = {
        {"only leaving groups and a hydrogen",
         {"1 C 0 0 0 0", "2 H 1 0 0 0"},
         {"1 1 1 2"},
         {"1 SUP 1 ATOMS=(1 1) CLASS=LGRP LABEL=Me"},
         "molecule: transformFullCTABtoSCSR(): template Odd has no atom to match"},
        {"only leaving groups",
         {"1 C 0 0 0 0", "2 O 1 0 0 0"},
         {"1 1 1 2"},
         {"1 SUP 1 ATOMS=(1 1) CLASS=LGRP LABEL=Me", "2 SUP 2 ATOMS=(1 2) CLASS=xLgrp LABEL=OH"},
         "molecule: transformFullCTABtoSCSR(): template Odd has no atom to match"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Template odd = {"TEMPLATE 9 AA/Odd/O/", Ctab{c.atoms, c.bonds, c.sgroups}};
        ObjArray<TGroup> templates;
        // The bad template comes first and the larger glycine second. Sorting puts the largest
        // first, so finding "Odd" still at index 0 afterwards proves that the refusal came before
        // the sort.
        loadTemplates({odd, glycine()}, templates);
        Molecule mol;
        // Written with fixed double bonds on purpose: a bond of order 4 after the error would show
        // that the molecule had already been aromatized.
        loadSmiles("C1=CC=CC=C1NCC(=O)O", mol);
        EXPECT_EQ(c.error, errorOf([&] { transformFullCTABtoSCSR(mol, templates); }));
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
            EXPECT_NE(4, mol.getBondOrder(e)); // not aromatic
        EXPECT_EQ("Odd", text(templates[0].template_name)); // not sorted yet
    }

    ObjArray<TGroup> templates;
    loadTemplates({glycine()}, templates);
    // A group with a name but no fragment, placed behind a valid glycine that does fit the
    // molecule. That no template atom exists afterwards shows that the whole list is checked
    // before the first replacement.
    TGroup& empty = templates.push();
    empty.template_name.readString("Nil", true);
    Molecule mol;
    loadSmiles("NCC(=O)O", mol);
    EXPECT_EQ("molecule: transformFullCTABtoSCSR(): template Nil has no fragment",
              errorOf([&] { transformFullCTABtoSCSR(mol, templates); }));
    EXPECT_EQ(0u, templateAtoms(mol).size());
}

TEST(TransformFullCTABtoSCSR, InchiTextsLeaveStereoOut)
{
    // The hit test compares monomers by InChI with "/SNon": the library
    // takes the option and the texts of both configurations agree.
    InchiWrapper inchi;
    inchi.setOptions("/SNon");
    Array<char> l_form, d_form, plain;
    Molecule mol;
    loadSmiles("C[C@H](N)C(=O)O", mol);
    inchi.saveMoleculeIntoInchi(mol, l_form);
    loadSmiles("C[C@@H](N)C(=O)O", mol);
    inchi.saveMoleculeIntoInchi(mol, d_form);
    loadSmiles("CC(N)C(=O)O", mol);
    inchi.saveMoleculeIntoInchi(mol, plain);
    // The text ends with the hydrogen layer. With stereo kept, the layers /t, /m and /s would
    // follow for this alanine.
    EXPECT_EQ("InChI=1S/C3H7NO2/c1-2(4)3(5)6/h2H,4H2,1H3,(H,5,6)", text(l_form));
    EXPECT_EQ(text(plain), text(d_form));
}

// ---- sequence numbering ----

namespace
{

struct Atom
{
    const char* name; // null: an ordinary carbon
    // Pairs of a point's id and the atom it names, given as a position in the same list.
    std::vector<std::pair<const char*, int>> points;
};

void buildChain(Molecule& mol, const std::vector<Atom>& atoms)
{
    // All atoms are added before any point is set, since a point may name an atom further down the
    // list. The molecule starts empty, so positions in the list serve as atom indices.
    for (const Atom& a : atoms)
    {
        int v = mol.addAtom(a.name == nullptr ? 6 : -1);
        if (a.name != nullptr)
            mol.setTemplateAtom(v, a.name);
    }
    for (int v = 0; v < (int)atoms.size(); v++)
        for (const auto& p : atoms[v].points)
        {
            mol.setTemplateAtomAttachmentOrder(v, p.second, p.first);
            // A link is usually named from both ends, as with the "Br" of A and the "Al" of B; the
            // test keeps it to one bond.
            if (mol.findEdgeIndex(v, p.second) == -1)
                mol.addBond(v, p.second, 1);
        }
}

} // namespace

TEST(FillTemplateSeqIds, NumbersChainsFromTheirStart)
{
    struct Case
    {
        const char* what;
        std::vector<Atom> atoms;
        std::vector<int> ids; // per atom; 0: an ordinary atom
    };
    // Stored backwards, A at index 2 has no "Al", gets rank -2 and starts the walk, giving 3, 2,
    // 1. The Cx link would let the walk step from A straight to C, past B. In the ring every atom
    // has an "Al", so the ranks are the indices and the closing step back to A adds no number. In
    // the capped case atoms 1 and 4 both have rank -1, and the ids run on from the first chain to
    // the second.
    const Case cases[] = {
        {"A-B-C stored backwards",
         {{"C", {{"Al", 1}}}, {"B", {{"Al", 2}, {"Br", 0}}}, {"A", {{"Br", 1}}}},
         {3, 2, 1}},
        {"a Cx-Cx link between A and C",
         {{"C", {{"Al", 1}, {"Cx", 2}}}, {"B", {{"Al", 2}, {"Br", 0}}}, {"A", {{"Br", 1}, {"Cx", 0}}}},
         {3, 2, 1}},
        {"a ring starts at its lowest index",
         {{"A", {{"Al", 2}, {"Br", 1}}}, {"B", {{"Al", 0}, {"Br", 2}}}, {"C", {{"Al", 1}, {"Br", 0}}}},
         {1, 2, 3}},
        {"a capped start, and an ordinary atom between two chains",
         {{nullptr, {}}, {"A", {{"Al", 0}, {"Br", 2}}}, {"B", {{"Al", 1}, {"Br", 3}}}, {nullptr, {}},
          {"C", {{"Al", 3}, {"Br", 5}}}, {"D", {{"Al", 4}}}},
         {0, 1, 2, 0, 3, 4}},
        {"lone monomers in index order", {{"A", {}}, {"B", {}}, {"C", {}}}, {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Molecule mol;
        buildChain(mol, c.atoms);
        // The numbering removes side-chain bonds before it walks, but from its own clone; the
        // count taken here shows that the caller's molecule keeps them.
        int bonds = mol.edgeCount();
        _fillTemplateSeqIds(mol);
        for (int v = 0; v < (int)c.ids.size(); v++)
        {
            if (c.ids[v] == 0)
                EXPECT_FALSE(mol.isTemplateAtom(v));
            else
                EXPECT_EQ(c.ids[v], mol.getTemplateAtomSeqid(v)) << v;
        }
        EXPECT_EQ(bonds, mol.edgeCount()); // the side-chain link stays
    }
}

// ---- superatom of a matched fragment ----

TEST(CreateSGroupFromFragment, PointsForBondsOfTheLeavingBondOrder)
{
    struct Case
    {
        const char* smiles;
        std::vector<int> mapping; // glycine's N, CA, C, =O, then its leaving O and H
        std::vector<std::string> points;
    };
    // In the first row the matched nitrogen (atom 1) is bonded to atom 0 and the carbonyl carbon
    // (atom 3) to atom 5, both by single bonds like those to the leaving atoms, which gives "Al"
    // and "Br". In the second the bond from atom 1 to atom 0 is double, so "Al" is left out.
    const Case cases[] = {
        {"CNCC(=O)NC", {1, 2, 3, 4, -1, -1}, {"Al", "Br"}},
        {"C=NCC(=O)NC", {1, 2, 3, 4, -1, -1}, {"Br"}}, // a double bond at the amine
        {"NCC=O", {0, 1, 2, 3, -1, -1}, {}},           // nothing outside
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smiles);
        ObjArray<TGroup> templates;
        loadTemplates({glycine()}, templates);
        Molecule mol;
        loadSmiles(c.smiles, mol);
        Array<int> atoms, mapping;
        // The mapping keeps one entry per template atom, -1 where the molecule has no partner,
        // while the atom list takes only the matched ones: 6 entries and 4 atoms.
        for (int m : c.mapping)
        {
            mapping.push(m);
            if (m >= 0)
                atoms.push(m);
        }
        int idx = _createSGroupFromFragment(mol, atoms, templates[0], mapping);
        Superatom& sa = static_cast<Superatom&>(mol.sgroups.getSGroup(idx));
        EXPECT_EQ("Gly", text(sa.label));
        EXPECT_EQ("AA", text(sa.class_name));
        EXPECT_EQ(4, sa.atoms.size());
        std::vector<std::string> points;
        for (int j = sa.attachment_points.begin(); j != sa.attachment_points.end(); j = sa.attachment_points.next(j))
        {
            points.push_back(text(sa.attachment_points[j].point_id));
            // Every point must have its bond, from its atom to the atom outside, among the
            // superatom's crossing bonds.
            EXPECT_NE(-1, sa.bonds.find(mol.findEdgeIndex(sa.attachment_points[j].atom,
                                                          sa.attachment_points[j].leaving_atom)));
        }
        EXPECT_EQ(c.points, points);
        // No bond is listed without a point: in the C=N case the double bond is missing from the
        // bonds as well, which leaves 1.
        EXPECT_EQ((int)c.points.size(), sa.bonds.size());
        EXPECT_TRUE(isAtomBelongsSGroup(mol, atoms[0]));
    }
}

TEST(CreateSGroupFromFragment, MalformedTemplatesAreRefused)
{
    struct Case
    {
        std::vector<std::string> sgroups;
        const char* error;
    };
    const std::string lgrps[] = {"2 SUP 2 ATOMS=(1 5) CLASS=LGRP LABEL=OH", "3 SUP 3 ATOMS=(1 6) CLASS=LGRP LABEL=H"};
    // The two leaving groups are the same in every row, so only the base part is wrong: none, two,
    // or one of the data type. The last gets as far as the type check because
    // splitTemplateSGroups() puts any group that is not a leaving group into the base list.
    const Case cases[] = {
        {{lgrps[0], lgrps[1]},
         "molecule: _createSGroupFromFragment(): wrong template structure found (no base SGroup detected)"},
        {{"1 SUP 1 ATOMS=(2 1 2) CLASS=AA", "4 SUP 4 ATOMS=(2 3 4) CLASS=AA", lgrps[0], lgrps[1]},
         "molecule: _createSGroupFromFragment(): wrong template structure found (more then one base SGroup detected)"},
        {{"1 DAT 1 ATOMS=(4 1 2 3 4) FIELDNAME=x", lgrps[0], lgrps[1]},
         "molecule: _createSGroupFromFragment(): wrong template structure found (base SGroup is not Superatom type)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        Template gly = glycine();
        gly.ctab.sgroups = c.sgroups;
        ObjArray<TGroup> templates;
        loadTemplates({gly}, templates);
        Molecule mol;
        loadSmiles("NCC=O", mol);
        Array<int> atoms, mapping;
        for (int i = 0; i < 4; i++)
        {
            atoms.push(i);
            mapping.push(i);
        }
        EXPECT_EQ(c.error, errorOf([&] { _createSGroupFromFragment(mol, atoms, templates[0], mapping); }));
        // The refusal must leave the molecule untouched, with neither a half-built group nor an
        // atom marked as belonging to one.
        EXPECT_EQ(0, mol.sgroups.getSGroupCount());
        EXPECT_FALSE(isAtomBelongsSGroup(mol, 0));
    }
}

// Written as V3000 and read back, the template form lost stereo three ways:
// templates made in memory were numbered 0, which the reader refuses; a
// modified residue came back with every atom on one point, so a wedge drawn
// before made the file unreadable ("bonds overlap"); and a template without
// a drawing was written without its configuration. Through the path a user
// takes: the conversion, the drawing the molfile conversion makes before it
// writes a structure without coordinates, the writer, the reader and the
// expansion.
TEST(TransformFullCTABtoSCSR, TemplateFormReadsBackFromV3000WithItsStereo)
{
    struct Case
    {
        const char* name;
        const char* smiles;
    };
    // The Ala and Lys templates below have the L configuration. D-Ala differs from its template in
    // configuration and the lysine in charge, so both become superatoms; the last chain fits its
    // templates exactly and takes the path through template atoms alone.
    const Case cases[] = {
        {"G-(D-Ala)-G", "NCC(=O)N[C@H](C)C(=O)NCC(=O)O"},
        {"G-(Lys+)-G", "NCC(=O)N[C@@H](CCCC[NH3+])C(=O)NCC(=O)O"},
        {"G-Ala-G", "NCC(=O)N[C@@H](C)C(=O)NCC(=O)O"},
    };
    std::vector<std::string> inputs, molfiles;
    for (const Case& c : cases)
        for (bool drawn_before : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (drawn_before ? ", drawn before" : ", drawn after"));
            Molecule mol;
            loadSmiles(c.smiles, mol);
            std::string start = canonicalHeavy(mol);
            // Drawn before, the residues come into the conversion with coordinates and wedges;
            // otherwise the molecule first gets coordinates from drawStereo() below, in its
            // template form.
            if (drawn_before)
                MolfileLayout::draw(mol);
            ObjArray<TGroup> templates;
            aminoAcidFromSmiles("NCC(=O)O", "Gly", 'G', templates.push());
            aminoAcidFromSmiles("C[C@H](N)C(=O)O", "Ala", 'A', templates.push());
            aminoAcidFromSmiles("NCCCC[C@H](N)C(=O)O", "Lys", 'K', templates.push());

            transformFullCTABtoSCSR(mol, templates);
            MolfileLayout::drawStereo(mol);
            // A modified residue is a superatom whose atoms keep apart.
            int stacked = 0;
            for (int i = mol.sgroups.begin(); i != mol.sgroups.end(); i = mol.sgroups.next(i))
            {
                const Array<int>& atoms = mol.sgroups.getSGroup(i).atoms;
                // Visits each pair of atoms once and counts those closer than 0.1. A chain without
                // superatoms adds nothing here.
                for (int a = 0; a < atoms.size(); a++)
                    for (int b = a + 1; b < atoms.size(); b++)
                        stacked += Vec3f::dist(mol.getAtomXyz(atoms[a]), mol.getAtomXyz(atoms[b])) < 0.1f;
            }
            EXPECT_EQ(0, stacked);
            std::string written = molfileText(mol, MolfileSaver::MODE_3000);

            Molecule back;
            // The error is caught as text so that the remaining cases still run, and the written
            // file is printed with it. A molecule that failed to load is not expanded.
            std::string error = errorOf([&] { loadMolfile(written, back); });
            EXPECT_EQ("", error) << written;
            if (!error.empty())
                continue;
            transformSCSRtoFullCTAB(back);
            EXPECT_EQ(start, canonicalHeavy(back)) << written;

            // The full structure without its monomer groups, whose drawn
            // hydrogen another reader would keep.
            Molecule plain;
            plain.clone(back, nullptr, nullptr, 0);
            plain.sgroups.clear();
            // The two lists grow together, so each molfile is compared with the SMILES at the same
            // index.
            inputs.push_back(c.smiles);
            molfiles.push_back(molfileText(plain, MolfileSaver::MODE_AUTO));
        }

    // Skipping only here, after the loop, means that the round trips above are checked even where
    // RDKit is missing; just the comparison with a second reader is dropped.
    if (!rdkit_test::available())
        GTEST_SKIP() << "python3-rdkit is not installed: the structures read back were not read by RDKit";
    EXPECT_EQ("", rdkit_test::disagreements(inputs, molfiles));
}
