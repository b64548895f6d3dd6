// Molecule searches through the C calls: setup by type word and options,
// text and stored-record targets of every searcher, what the engines read
// from the query, the gross formula and mass calls, and the time limits.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/tests/poll_clock.h"
#include "formats/molfile_saver.h"
#include "formats/smiles_loader.h"
#include "formats/smiles_saver.h"
#include "io/output.h"
#include "molecule/molecule.h"
#include "search_core/sulvo_context.h"
#include "search_core/sulvo_convert_c.h"
#include "search_core/sulvo_core.h"
#include "search_core/tests/core_session.h"
#include "search_core/tests/sulvo_fixture.h"
#include "search_core/vorzo_core.h"

namespace
{
struct HandlerLog
{
    int calls = 0;
};

void countCalls(const char*, void* context)
{
    static_cast<HandlerLog*>(context)->calls++;
}

int matchText(const std::string& target)
{
    return sulvoMatchTarget(target.data(), (int)target.size());
}

// The compact record and coordinates the index would store for a row.
struct StoredRecord
{
    std::string cmf;
    std::string xyz;
};

StoredRecord storedRecordOf(const std::string& row)
{
    EXPECT_EQ(1, vorzoIndexBegin()) << vorzoGetError();
    vorzoSetIndexRecordData(1, row.data(), (int)row.size());
    EXPECT_EQ(1, sulvoIndexProcessSingleRecord()) << vorzoGetWarning() << vorzoGetError();
    PreparedMolecule prepared = readPrepared();
    vorzoIndexEnd();
    return StoredRecord{prepared.cmf, prepared.xyz};
}

int matchRecord(const StoredRecord& record)
{
    return sulvoMatchTargetBinary(record.cmf.data(), (int)record.cmf.size(), record.xyz.data(),
                                  (int)record.xyz.size());
}

struct MatchSession
{
    MatchSession()
    {
        configureMoleculeDefaults();
    }
    ScopedCoreSession session;
};

void markRulesReady()
{
    ASSERT_EQ(1, vorzoAddTautomerRule(1, "N,O,P,S,As,Se,Sb,Te", "N,O,P,S,As,Se,Sb,Te"));
    ASSERT_EQ(1, vorzoAddTautomerRule(2, "0C", "N,O,P,S"));
    ASSERT_EQ(1, vorzoAddTautomerRule(3, "1C", "N,O"));
    ASSERT_EQ(1, vorzoTautomerRulesReady(0, nullptr, nullptr)) << vorzoGetError();
}

// A molfile of the SMILES with coordinates in the plane.
std::string molfileWithCoordinates(const char* smiles)
{
    tarvic::Molecule mol;
    tarvic::BufferScanner scanner(smiles);
    tarvic::SmilesLoader(scanner).loadMolecule(mol);
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        mol.setAtomXyz(v, 1.5f * v, 0.5f * (v % 2), 0);
    mol.has_xyz = true;
    tarvic::Array<char> text;
    tarvic::ArrayOutput output(text);
    tarvic::MolfileSaver saver(output);
    saver.saveMolecule(mol);
    return std::string(text.ptr(), text.size());
}

std::string fiveRingStripSmiles(int k)
{
    tarvic::Molecule mol;
    std::vector<int> a, b;
    for (int j = 0; j <= k; j++)
    {
        a.push_back(mol.addAtom(6));
        b.push_back(mol.addAtom(6));
        mol.addBond(a[j], b[j], 4);
    }
    for (int j = 0; j < k; j++)
    {
        int n = mol.addAtom(7);
        const std::vector<int>& side = (j % 2 == 0) ? a : b;
        const std::vector<int>& other = (j % 2 == 0) ? b : a;
        mol.addBond(side[j], n, 4);
        mol.addBond(n, side[j + 1], 4);
        mol.addBond(other[j], other[j + 1], 4);
    }
    tarvic::Array<char> text;
    tarvic::ArrayOutput output(text);
    tarvic::SmilesSaver saver(output);
    saver.saveMolecule(mol);
    return std::string(text.ptr(), text.size());
}
} // namespace

TEST(SulvoMatch, SubstructureTextTargets)
{
    MatchSession s;
    HandlerLog log;
    vorzoSetErrorHandler(countCalls, &log);
    ASSERT_EQ(1, sulvoSetupMatch("sub", "c1ccccc1", "")) << vorzoGetError();
    EXPECT_EQ(1, matchText("Cc1ccccc1"));
    EXPECT_EQ(0, matchText("C1CCCCC1"));
    // Kekule drawings are aromatized first.
    EXPECT_EQ(1, matchText("CC1=CC=CC=C1"));
    EXPECT_EQ(-1, matchText("C1CC"));
    EXPECT_NE(std::string(""), vorzoGetWarning());
    EXPECT_EQ(std::string(""), vorzoGetError());
    EXPECT_EQ(0, log.calls);

    // A query that cannot be read: -1, the reader's message in the error
    // text, no handler call.
    EXPECT_EQ(-1, sulvoSetupMatch("SUB", "C1CC", ""));
    EXPECT_EQ(0u, std::string(vorzoGetError()).find("molecule auto loader: SMILES loader: ")) << vorzoGetError();
    EXPECT_EQ(0, log.calls);

    EXPECT_EQ(-2, sulvoSetupMatch("SUBSTRUCTURE", "c1ccccc1", ""));
    EXPECT_EQ(std::string("core: Unknown search type 'SUBSTRUCTURE' or options string ''"), vorzoGetError());
    EXPECT_EQ(1, log.calls);
    EXPECT_EQ(-2, matchText("Cc1ccccc1"));
    EXPECT_EQ(std::string("core: Undefined search type"), vorzoGetError());
}

TEST(SulvoMatch, SubstructureOptions)
{
    MatchSession s;
    const struct
    {
        const char* type;
        const char* options;
        int result;
        const char* error; // a prefix of the error text
    } cases[] = {
        // A missing or malformed number is the option text's fault.
        {"SUB", "AFF", -2, "substructure: AFF needs a number, got \"\""},
        {"SUB", "CONF x1", -2, "substructure: CONF needs a number, got \"x1\""},
        {"SUB", "AFF 1.2.3 RES", -2, "substructure: AFF needs a number, got \"1.2.3\""},
        {"SUB", "AFF 0.5 CONF 0.5", -2, "core: Unknown search type 'SUB' or options string 'AFF 0.5 CONF 0.5'"},
        {"SUB", "AFF 0.5", -2, "substructure: cannot do 3D match without XYZ in the query"},
        {"SUB", "res", 1, ""},
        {"SUB", "  RES  ", 1, ""},
        {"SUB", "RES RES X", -2, "core: Unknown search type 'SUB' or options string 'RES RES X'"},
        {"SMARTS", "RES", 1, ""},
        {"SMARTS", "TAU", -2, "core: Unknown search type 'SMARTS' or options string 'TAU'"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " / " + c.options);
        EXPECT_EQ(c.result, sulvoSetupMatch(c.type, "c1ccccc1", c.options));
        EXPECT_EQ(0u, std::string(vorzoGetError()).find(c.error)) << vorzoGetError();
    }

    // A SMARTS query never matches through pi-systems: with RES as without.
    for (const char* options : {"", "RES"})
    {
        SCOPED_TRACE(options);
        ASSERT_EQ(1, sulvoSetupMatch("SMARTS", "[#6]=[#6]-[#8]", options));
        EXPECT_FALSE(vorzo_core::sulvoContext(vorzo_core::VorzoCore::getInstance()).substructure.resonance);
        EXPECT_EQ(1, matchText("C=CO"));
        EXPECT_EQ(0, matchText("c1ccccc1O"));
    }
}

TEST(SulvoMatch, StoredRecordsMatchAsTheirTexts)
{
    MatchSession s;
    markRulesReady();
    const struct
    {
        const char* type;
        const char* query;
        const char* options;
        const char* target;
        int expected;
    } cases[] = {
        {"SUB", "c1ccccc1", "", "Cc1ccccc1", 1},
        {"SUB", "c1ccccc1", "", "C1CCCCC1", 0},
        {"SUB", "C[C@H](N)O", "", "C[C@H](N)O", 1},
        {"SUB", "C[C@H](N)O", "", "C[C@@H](N)O", 0},
        {"SUB", "C[C@H](N)O", "", "CC(N)O", 0},
        {"SUB", "CC(N)O", "", "C[C@@H](N)O", 1},
        {"SUB", "C/C=C/C", "", "CC/C=C/CC", 1},
        {"SUB", "C/C=C/C", "", "CC/C=C\\CC", 0},
        {"SMARTS", "[#7;H2]", "", "NCCO", 1},
        {"SMARTS", "[#7;H2]", "", "CNC", 0},
        {"EXACT", "CCO", "", "OCC", 1},
        {"EXACT", "CCO", "", "CCO.C", 0},
        {"EXACT", "CCO", "ALL -FRA", "CCO.C", 1},
        {"EXACT", "C[C@H](N)O", "STE", "C[C@@H](N)O", 0},
        {"SUB", "OC1=CC=CC=N1", "TAU R1 R2 R3", "O=C1C=CC=CN1", 1},
        {"EXACT", "OC1=CC=CC=N1", "TAU R1 R2 R3", "O=C1C=CC=CN1", 1},
        {"EXACT", "OC1=CC=CC=N1", "TAU R1 R2 R3", "O=C1C=CC=CC1", 0},
        // Identity does not hang on the bonds a ring was written with: the
        // model decides which rings are aromatic.
        {"EXACT", "O=c1cccc[nH]1", "", "O=C1C=CC=CN1", 1},
        {"EXACT", "O=C1C=CC=CN1", "", "O=c1cccc[nH]1", 1},
        {"EXACT", "N=c1[nH]ccs1", "", "N=C1NC=CS1", 1},
        {"EXACT", "O=S1(=O)C=CC2=CC=CC=C21", "", "O=s1(=O)ccc2ccccc21", 1},
        {"EXACT", "C1=NN=CC2=NC=CN=C12", "", "c1nncc2nccnc12", 1},
        // Nor on the atom order of a ring system whose Kekule forms the
        // model takes differently: benzocyclobutadiene in two orders, alone
        // and beside coumarin.
        {"EXACT", "c12c(cc1)cccc2", "", "c1cccc2c1cc2", 1},
        {"EXACT", "c1cccc2c1cc2", "", "c12c(cc1)cccc2", 1},
        {"EXACT", "c12c(cc1)cccc2.O=c1ccc2ccccc2o1", "", "c1cccc2c1cc2.O=c1ccc2ccccc2o1", 1},
        {"EXACT", "c1cccc2c1cc2.O=c1ccc2ccccc2o1", "", "c12c(cc1)cccc2.O=c1ccc2ccccc2o1", 1},
        // Nor does substructure search.
        {"SUB", "O=c1cccc[nH]1", "", "O=c1cccc[nH]1", 1},
        {"SUB", "O=c1cccc[nH]1", "", "O=C1C=CC=CN1", 1},
        {"SUB", "c12c(cc1)cccc2", "", "c1cccc2c1cc2", 1},
        {"SUB", "c1cccc2c1cc2", "", "c12c(cc1)cccc2", 1},
        // Tautomer targets with fused rings around a bridgehead nitrogen.
        {"SUB", "c1ccccc1O", "TAU", "Oc1ccccc1.c1ccn2nccc2c1", 1},
        {"SUB", "c1ccccc1O", "TAU", "Oc1ccccc1.c1nc2ncccn2n1", 1},
        {"SUB", "c1ccccc1O", "TAU", "Oc1ccccc1.c1ncn2ccnc2n1", 1},
        // Chains through rings with aromatic nitrogens, whose Kekule check
        // reads a copy of the matched part of the target.
        {"SUB", "NC=O", "TAU", "c1csc(CC(=O)Cc2nc(O)cc(C=O)n2)c1NNC=O", 1},
        {"SUB", "CC(=O)C", "TAU", "O=C(NN=C1CCCCC1)c1cc(O)c2cc(SC3=NCCCC3)ccc2n1", 1},
        {"SUB", "CC(=O)C", "TAU", "C[n+]1cccc2ccc(O)cc21", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " " + c.query + " [" + c.options + "] " + c.target);
        StoredRecord record = storedRecordOf(c.target);
        ASSERT_EQ(1, sulvoSetupMatch(c.type, c.query, c.options)) << vorzoGetError();
        EXPECT_EQ(c.expected, matchText(c.target)) << vorzoGetWarning() << vorzoGetError();
        EXPECT_EQ(c.expected, matchRecord(record)) << vorzoGetWarning() << vorzoGetError();
    }

    // A damaged record is a rejected target.
    ASSERT_EQ(1, sulvoSetupMatch("SUB", "C", ""));
    std::string junk = "\x01\x02";
    EXPECT_EQ(-1, sulvoMatchTargetBinary(junk.data(), (int)junk.size(), nullptr, 0));
    EXPECT_NE(std::string(""), vorzoGetWarning());
}

// Every bit of the query's screening fingerprint is set in the record's.
bool passesScreening(const std::string& record_fp)
{
    const char* query = nullptr;
    int length = 0;
    EXPECT_EQ(1, sulvoGetQueryFingerprint(&query, &length)) << vorzoGetError();
    if (length != (int)record_fp.size())
        return false;
    for (int i = 0; i < length; i++)
        if ((query[i] & ~record_fp[i]) != 0)
            return false;
    return true;
}

// One structure, one answer whatever its spelling: rings written aromatic
// that the model does not take as aromatic (an atom with an exocyclic double
// bond) give the record of their Kekule spelling, and each spelling finds
// the other, as text and as stored record after the index's screening, by
// every search that reads a structure.
TEST(SulvoMatch, AromaticAndKekuleSpellingsFindEachOther)
{
    MatchSession s;
    markRulesReady();
    const struct
    {
        const char* aromatic;
        const char* kekule;
    } structures[] = {
        {"O=c1ccc2ccccc2o1", "O=C1C=CC2=CC=CC=C2O1"}, // coumarin
        {"O=c1cccc[nH]1", "O=C1C=CC=CN1"},           // 2-pyridone
        {"O=c1cc[nH]cc1", "O=C1C=CNC=C1"},           // 4-pyridone
        {"S=c1[nH]c2ccccc2s1", "S=C1NC2=CC=CC=C2S1"}, // 2(3H)-benzothiazolethione
        {"O=c1cccccc1O", "O=C1C=CC=CC=C1O"},         // tropolone
    };
    const struct
    {
        const char* type;
        const char* options;
    } searches[] = {{"SUB", ""}, {"SUB", "TAU"}, {"EXACT", ""}, {"EXACT", "TAU"}};
    for (const auto& structure : structures)
    {
        PreparedMolecule records[2];
        const std::string texts[2] = {structure.aromatic, structure.kekule};
        for (int i = 0; i < 2; i++)
        {
            ASSERT_EQ(1, vorzoIndexBegin()) << vorzoGetError();
            vorzoSetIndexRecordData(1, texts[i].data(), (int)texts[i].size());
            ASSERT_EQ(1, sulvoIndexProcessSingleRecord()) << vorzoGetWarning() << vorzoGetError();
            records[i] = readPrepared();
            vorzoIndexEnd();
        }
        EXPECT_TRUE(records[0] == records[1]) << structure.aromatic;

        for (int q = 0; q < 2; q++)
        {
            const std::string& query = texts[q];
            const std::string& target = texts[1 - q];
            const PreparedMolecule& record = records[1 - q];
            for (const auto& search : searches)
            {
                SCOPED_TRACE(std::string(search.type) + " [" + search.options + "] " + query + " in " + target);
                ASSERT_EQ(1, sulvoSetupMatch(search.type, query.c_str(), search.options)) << vorzoGetError();
                EXPECT_EQ(1, matchText(target)) << vorzoGetWarning() << vorzoGetError();
                if (std::string(search.type) == "SUB")
                {
                    EXPECT_TRUE(passesScreening(record.fp));
                }
                EXPECT_EQ(1, matchRecord(StoredRecord{record.cmf, record.xyz})) << vorzoGetWarning();
            }
            SCOPED_TRACE("SIM " + query + " to " + target);
            ASSERT_EQ(1, sulvoSetupMatch("SIM", query.c_str(), "")) << vorzoGetError();
            EXPECT_EQ(1, matchText(target));
            float score = 0;
            EXPECT_EQ(1, sulvoSimilarityGetScore(&score));
            EXPECT_FLOAT_EQ(1.0f, score);
        }
    }

    // A SMARTS pattern keeps its meaning: an aromatic atom or bond in it is
    // aromatic under the model, so coumarin's lactone ring written aromatic
    // finds no coumarin, whatever its spelling; written Kekule it finds both.
    for (const char* target : {"O=c1ccc2ccccc2o1", "O=C1C=CC2=CC=CC=C2O1"})
    {
        SCOPED_TRACE(target);
        ASSERT_EQ(1, sulvoSetupMatch("SMARTS", "c1ccc2c(c1)ccc(=O)o2", "")) << vorzoGetError();
        EXPECT_EQ(0, matchText(target));
        ASSERT_EQ(1, sulvoSetupMatch("SMARTS", "O=C1C=Cc2ccccc2O1", "")) << vorzoGetError();
        EXPECT_EQ(1, matchText(target));
    }
}

// A tautomer search answers alike whatever the spelling of the query and
// of the target: aromatic or Kekule, in any Kekule form, an NH written
// with its hydrogen or without. Every spelling of one structure against
// every spelling of the other, both ways round, as text and as stored
// record after the index's screening (the gross formula preselection for
// the exact search).
TEST(SulvoMatch, TautomerAnswersHangOnNoSpelling)
{
    MatchSession s;
    markRulesReady();
    // Carbocyclic rings (the naphthol, the hydroquinone) are asked by exact
    // search only: a substructure query keeps a carbocyclic aromatic ring as
    // written, so that its Kekule spelling finds the keto forms and its
    // aromatic one does not.
    const bool EXACT_ONLY = true;
    const struct
    {
        std::vector<std::string> a;
        std::vector<std::string> b;
        int expected;
        bool exact_only;
    } cases[] = {
        // 2-hydroxypyridine and 2-pyridone.
        {{"Oc1ccccn1", "OC1=NC=CC=C1", "OC1=CC=CC=N1"}, {"O=c1cccc[nH]1", "O=C1C=CC=CN1", "O=C1NC=CC=C1"}, 1, false},
        // 6-hydroxy-9H-purine and hypoxanthine (1H, 7H): two hydrogens move.
        {{"Oc1ncnc2[nH]cnc12", "OC1=NC=NC2=C1N=CN2", "OC1=C2N=CNC2=NC=N1"},
         {"O=c1[nH]cnc2nc[nH]c12", "O=C1NC=NC2=C1NC=N2"},
         1,
         false},
        // 2-naphthol and 2(1H)-naphthalenone, naphthol in its three forms.
        {{"Oc1ccc2ccccc2c1", "OC1=CC2=CC=CC=C2C=C1", "OC1=CC=C2C=CC=CC2=C1", "OC1=CC2=C(C=CC=C2)C=C1"},
         {"O=C1C=CC2=CC=CC=C2C1"},
         1,
         EXACT_ONLY},
        // 2-hydroxyquinoline and 2-quinolinone.
        {{"Oc1ccc2ccccc2n1", "OC1=NC2=CC=CC=C2C=C1", "OC1=CC=C2C=CC=CC2=N1"},
         {"O=c1ccc2ccccc2[nH]1", "O=C1C=CC2=CC=CC=C2N1"},
         1,
         false},
        // Two hydrogens move onto the ring: in one Kekule form of the
        // hydroquinone the chains cannot part, in the other they can.
        {{"Oc1ccc(O)c(Cl)c1", "OC1=CC=C(O)C(Cl)=C1", "OC1=CC(Cl)=C(O)C=C1"}, {"O=C1C=CC(=O)C(Cl)C1"}, 1, EXACT_ONLY},
        // 4- and 5-methylimidazole.
        {{"Cc1c[nH]cn1", "CC1=CNC=N1"}, {"Cc1cnc[nH]1", "CC1=CN=CN1"}, 1, false},
        // Not tautomers: another skeleton.
        {{"Oc1ccccn1", "OC1=NC=CC=C1", "O=c1cccc[nH]1", "O=C1C=CC=CN1"}, {"Oc1cccnc1", "OC1=CC=CN=C1"}, 0, false},
    };
    const char* const types[] = {"SUB", "EXACT"};
    for (const auto& c : cases)
    {
        for (int direction = 0; direction < 2; direction++)
        {
            const std::vector<std::string>& queries = direction == 0 ? c.a : c.b;
            const std::vector<std::string>& targets = direction == 0 ? c.b : c.a;
            std::vector<PreparedMolecule> records;
            for (const std::string& target : targets)
            {
                ASSERT_EQ(1, vorzoIndexBegin()) << vorzoGetError();
                vorzoSetIndexRecordData(1, target.data(), (int)target.size());
                ASSERT_EQ(1, sulvoIndexProcessSingleRecord()) << vorzoGetWarning() << vorzoGetError();
                records.push_back(readPrepared());
                vorzoIndexEnd();
            }
            for (const char* type : types)
            {
                if (c.exact_only && std::string(type) == "SUB")
                    continue;
                for (const std::string& query : queries)
                {
                    ASSERT_EQ(1, sulvoSetupMatch(type, query.c_str(), "TAU")) << query << ": " << vorzoGetError();
                    for (size_t t = 0; t < targets.size(); t++)
                    {
                        SCOPED_TRACE(std::string(type) + " TAU " + query + " in " + targets[t]);
                        EXPECT_EQ(c.expected, matchText(targets[t])) << vorzoGetWarning() << vorzoGetError();
                        EXPECT_EQ(c.expected, matchRecord(StoredRecord{records[t].cmf, records[t].xyz}))
                            << vorzoGetWarning() << vorzoGetError();
                        if (std::string(type) == "SUB")
                        {
                            EXPECT_TRUE(c.expected == 0 || passesScreening(records[t].fp));
                        }
                        else if (c.expected == 1)
                        {
                            std::string gross = sulvoTauGetQueryGross();
                            EXPECT_EQ(0u, records[t].gross.find(gross)) << gross << " / " << records[t].gross;
                        }
                    }
                }
            }
        }
    }
}

// A tautomer substructure search keeps the target's hydrogens and multiple
// bonds, whatever the spelling of the query: a saturated ring is not in a
// trisubstituted benzene, a Kekule form of pyridine is not in a saturated
// ring, and the imidazole of caffeine holds every spelling of
// 4-methylimidazole, whose Kekule forms match its aromatic ring as such. A
// hydrogen the target has may reach the query through an aromatic ring
// outside it.
TEST(SulvoMatch, TautomerSubstructureKeepsTheTargetsHydrogens)
{
    MatchSession s;
    markRulesReady();
    const struct
    {
        std::vector<std::string> queries;
        const char* options;
        const char* target;
        int expected;
    } cases[] = {
        {{"C1CCCCC1"}, "TAU", "Clc1cc(Cl)cc(Cl)c1", 0},
        {{"C1CCCCC1"}, "TAU HYD", "O=[N+]([O-])c1cc(cc(c1)[N+](=O)[O-])[N+](=O)[O-]", 0},
        {{"C1CCCCC1"}, "TAU", "CC1CCCCC1", 1},
        {{"c1ccncc1", "C1=CC=NC=C1"}, "TAU", "CC1CCNCC1C", 0},
        {{"C1CCNCC1"}, "TAU", "CC1CCNCC1C", 1},
        {{"Cc1c[nH]cn1", "CC1=CNC=N1", "Cc1cnc[nH]1", "CC1=CN=CN1"}, "TAU", "CN1C=NC2=C1C(=O)N(C)C(=O)N2C", 1},
        // Chains through a pyrrole outside the query, on to its NH: the
        // hydrogen goes to the phenol ring, or to the enol carbon that makes
        // the thiazolone an aminothiazole (as the methyl of an o-tolyl does).
        // Without the hydroxyl, or the thiazolone's NH, the hydrogens the
        // query needs are not there.
        {{"C1=CCCCC1"}, "TAU", "Oc1ccccc1-c1ccc[nH]1", 1},
        {{"C1=CCCCC1"}, "TAU HYD", "Oc1ccccc1-c1ccc[nH]1", 1},
        {{"C1=CCCCC1"}, "TAU", "COc1ccccc1-c1ccc[nH]1", 0},
        {{"Nc1nccs1", "NC1=NC=CS1"}, "TAU", "N=C1NC(=O)C(=Cc2cc[nH]c2C)S1", 1},
        {{"Nc1nccs1", "NC1=NC=CS1"}, "TAU HYD", "N=C1NC(=O)C(=Cc2cc[nH]c2C)S1", 1},
        {{"Nc1nccs1", "NC1=NC=CS1"}, "TAU", "N=C1NC(=O)C(=Cc2ccccc2C)S1", 1},
        {{"Nc1nccs1", "NC1=NC=CS1"}, "TAU", "N=C1N(C)C(=O)C(=Cc2cc[nH]c2C)S1", 0},
        // The thiophene gives up its aromaticity to a hydrogen of the amine
        // or of the saturated ring, whose tautomers hold cyclohexene.
        {{"C1=CCCCC1"}, "TAU", "Nc1sc2CCCCc2c1", 1},
        {{"C1=CCCCC1"}, "TAU HYD", "Nc1sc2CCCCc2c1", 1},
        // The ring NH of 2-iminobenzothiazoline goes to the imine, drawn as
        // an atom or not.
        {{"Nc1nccs1", "NC1=NC=CS1"}, "TAU", "N=c1sc2ccccc2[nH]1", 1},
        {{"Nc1nccs1", "NC1=NC=CS1"}, "TAU", "[H]N=c1sc2ccccc2n1[H]", 1},
        {{"Nc1nccs1", "NC1=NC=CS1"}, "TAU HYD", "[H]N=c1sc2ccccc2n1[H]", 1},
        {{"Nc1nccs1", "NC1=NC=CS1"}, "TAU", "[H]N=c1sc2ccccc2n1C", 0},
    };
    for (const auto& c : cases)
    {
        StoredRecord record = storedRecordOf(c.target);
        for (const std::string& query : c.queries)
        {
            SCOPED_TRACE(query + " [" + c.options + "] " + c.target);
            ASSERT_EQ(1, sulvoSetupMatch("SUB", query.c_str(), c.options)) << vorzoGetError();
            EXPECT_EQ(c.expected, matchText(c.target)) << vorzoGetWarning() << vorzoGetError();
            EXPECT_EQ(c.expected, matchRecord(record)) << vorzoGetWarning() << vorzoGetError();
        }
    }
}

// The exact tautomer query is checked as the targets are: a query whose
// aromatic hydrogens cannot be placed is refused when it is set up, not
// as a fault of every target; one whose hydrogens can is matched, written
// aromatic or not.
TEST(SulvoMatch, ExactTautomerQueryIsCheckedOnce)
{
    MatchSession s;
    markRulesReady();
    EXPECT_EQ(-1, sulvoSetupMatch("EXACT", "Cc1cncn1", "TAU"));
    EXPECT_NE(std::string::npos, std::string(vorzoGetError()).find("Dearomatization is not unique"))
        << vorzoGetError();
    for (const char* query : {"Oc1ccccn1", "OC1=NC=CC=C1"})
    {
        SCOPED_TRACE(query);
        ASSERT_EQ(1, sulvoSetupMatch("EXACT", query, "TAU")) << vorzoGetError();
        EXPECT_EQ(1, matchText("O=C1C=CC=CN1")) << vorzoGetWarning();
        EXPECT_EQ(std::string(""), vorzoGetWarning());
    }
}

TEST(SulvoMatch, ThreeDimensionalMatch)
{
    MatchSession s;
    std::string drawn = molfileWithCoordinates("CCO");
    ASSERT_EQ(1, sulvoSetupMatch("SUB", drawn.c_str(), "AFF 0.5")) << vorzoGetError();
    EXPECT_EQ(1, sulvoNeedCoords());
    StoredRecord record = storedRecordOf(drawn);
    ASSERT_FALSE(record.xyz.empty());
    EXPECT_EQ(1, matchRecord(record)) << vorzoGetWarning() << vorzoGetError();
    EXPECT_EQ(1, matchText(drawn)) << vorzoGetWarning() << vorzoGetError();
    // A stored record handed over without its coordinates fits nothing.
    EXPECT_EQ(0, sulvoMatchTargetBinary(record.cmf.data(), (int)record.cmf.size(), nullptr, 0))
        << vorzoGetWarning() << vorzoGetError();

    ASSERT_EQ(1, sulvoSetupMatch("SUB", drawn.c_str(), "")) << vorzoGetError();
    EXPECT_EQ(0, sulvoNeedCoords());
}

TEST(SulvoMatch, TautomerSetups)
{
    MatchSession s;
    EXPECT_EQ(-2, sulvoSetupMatch("SUB", "OC1=CC=CC=N1", "TAU R1 R3 HYD"));
    EXPECT_EQ(std::string("core: tautomer rules not set"), vorzoGetError());
    markRulesReady();
    ASSERT_EQ(1, sulvoSetupMatch("SUB", "OC1=CC=CC=N1", "tau r1 r3 hyd")) << vorzoGetError();
    vorzo_core::SulvoTautomer& tautomer = vorzo_core::sulvoContext(vorzo_core::VorzoCore::getInstance()).tautomer;
    EXPECT_TRUE(tautomer.substructure());
    EXPECT_EQ(5, tautomer.rules());
    EXPECT_TRUE(tautomer.forceHydrogens());

    EXPECT_EQ(-2, sulvoSetupMatch("SUB", "CCO", "TAU R33"));
    std::string error = vorzoGetError();
    const std::string tail = "parseConditions(): unknown token R33";
    ASSERT_GE(error.size(), tail.size());
    EXPECT_EQ(tail, error.substr(error.size() - tail.size()));

    // The first word must be TAU, and the exact searcher refuses any TAU.
    EXPECT_EQ(-2, sulvoSetupMatch("EXACT", "CCO", "ELE TAU"));
    EXPECT_EQ(std::string("core: Unknown search type 'EXACT' or options string 'ELE TAU'"), vorzoGetError());

    ASSERT_EQ(1, sulvoSetupMatch("EXACT", "CCO", "TAU INCHI")) << vorzoGetError();
    EXPECT_FALSE(tautomer.substructure());
    EXPECT_EQ(std::string("C2 O"), sulvoTauGetQueryGross());
    EXPECT_EQ(0, sulvoNeedCoords());
    EXPECT_EQ(1, matchText("OCC"));

    // The substructure query's fingerprint is that of its aromatized copy.
    ASSERT_EQ(1, sulvoSetupMatch("SUB", "OC1=CC=CC=N1", "TAU R1 R2 R3"));
    const char* fp = nullptr;
    int length = 0;
    EXPECT_EQ(1, sulvoGetQueryFingerprint(&fp, &length)) << vorzoGetError();
    EXPECT_EQ(sulvo_fingerprint_bytes, length);
}

TEST(SulvoMatch, ExactQueries)
{
    MatchSession s;
    auto hashes = []() {
        std::vector<std::pair<int, unsigned int>> out;
        int count = 0;
        EXPECT_EQ(1, sulvoGetHash(false, -1, &count, nullptr)) << vorzoGetError();
        for (int i = 0; i < count; i++)
        {
            int n = 0;
            unsigned int hash = 0;
            EXPECT_EQ(1, sulvoGetHash(false, i, &n, &hash));
            out.emplace_back(n, hash);
        }
        return out;
    };
    ASSERT_EQ(1, sulvoSetupMatch("EXACT", "CCO", "")) << vorzoGetError();
    auto ethanol = hashes();
    EXPECT_EQ(1u, ethanol.size());
    EXPECT_EQ(0, sulvoExactNeedComponentMatching());
    ASSERT_EQ(1, sulvoSetupMatch("EXACT", "[O-]CC", "ALL -FRA")) << vorzoGetError();
    EXPECT_EQ(ethanol, hashes());
    EXPECT_EQ(1, sulvoExactNeedComponentMatching());
    EXPECT_EQ(0, sulvoNeedCoords());
    std::string drawn = molfileWithCoordinates("CCO");
    ASSERT_EQ(1, sulvoSetupMatch("EXACT", drawn.c_str(), "0.3")) << vorzoGetError();
    EXPECT_EQ(1, sulvoNeedCoords());
    // The 3D condition refuses a query without coordinates at once.
    EXPECT_EQ(-2, sulvoSetupMatch("EXACT", "CCO", "0.3"));
    EXPECT_EQ(std::string("exact: cannot do 3D match without XYZ in the query"), vorzoGetError());
    EXPECT_EQ(VORZO_ERROR_OPTION, vorzoGetErrorKind());

    // Only exact setups have query hashes.
    ASSERT_EQ(1, sulvoSetupMatch("SUB", "CCO", ""));
    int count = 0;
    EXPECT_EQ(-2, sulvoGetHash(false, -1, &count, nullptr));
    EXPECT_EQ(std::string("core: Hash is valid only for exact search type"), vorzoGetError());
}

TEST(SulvoMatch, SimilarityScoresAndBounds)
{
    using vorzo_core::SulvoSimilarity;
    EXPECT_EQ(SulvoSimilarity::TANIMOTO, SulvoSimilarity::whichMetrics("TANIMOTO").type);
    EXPECT_EQ(SulvoSimilarity::TANIMOTO, SulvoSimilarity::whichMetrics(nullptr).type);
    EXPECT_EQ(SulvoSimilarity::EUCLID_SUB, SulvoSimilarity::whichMetrics("Euclid-Sub").type);
    SulvoSimilarity::Metrics tversky = SulvoSimilarity::whichMetrics("tversky 0.3 0.7");
    EXPECT_EQ(SulvoSimilarity::TVERSKY, tversky.type);
    EXPECT_FLOAT_EQ(0.3f, tversky.alpha);
    EXPECT_FLOAT_EQ(0.7f, tversky.beta);
    EXPECT_FLOAT_EQ(0.5f, SulvoSimilarity::whichMetrics("tversky").alpha);

    // Blanks around the metric (one after the ';' of block parameters) are
    // no part of it.
    const struct
    {
        const char* text;
        int type;
        float alpha;
    } blanks[] = {
        {" tanimoto", SulvoSimilarity::TANIMOTO, 0},
        {"tanimoto\t", SulvoSimilarity::TANIMOTO, 0},
        {"  ", SulvoSimilarity::TANIMOTO, 0},
        {" euclid-sub ", SulvoSimilarity::EUCLID_SUB, 0},
        {" tversky ", SulvoSimilarity::TVERSKY, 0.5f},
        {"\ttversky 0.2 0.8 ", SulvoSimilarity::TVERSKY, 0.2f},
    };
    for (const auto& c : blanks)
    {
        SCOPED_TRACE(c.text);
        SulvoSimilarity::Metrics metrics = SulvoSimilarity::whichMetrics(c.text);
        EXPECT_EQ(c.type, metrics.type);
        if (c.type == SulvoSimilarity::TVERSKY)
        {
            EXPECT_FLOAT_EQ(c.alpha, metrics.alpha);
        }
    }
    EXPECT_THROW(SulvoSimilarity::whichMetrics(" tanimoto x"), SulvoSimilarity::Error);

    MatchSession s;
    EXPECT_EQ(-2, sulvoSetupMatch("SIM", "c1ccccc1O", "tversky 0.3"));
    EXPECT_EQ(std::string("sulvo similarity: unknown metrics: tversky 0.3"), vorzoGetError());

    // Weights that are no numbers from 0 to 1 would give scores that are no
    // similarity, or NaN (1e40 is past the float range); "nan" and "inf"
    // are no numbers to the reader at all.
    const struct
    {
        const char* metric;
        const char* refusal;
    } weights[] = {
        {"tversky 1e40 -1", "tversky weights must be numbers from 0 to 1: "},
        {"tversky -0.5 0.5", "tversky weights must be numbers from 0 to 1: "},
        {"tversky 0.5 1.5", "tversky weights must be numbers from 0 to 1: "},
        {"tversky nan 0.5", "unknown metrics: "},
        {"tversky 0.5 inf", "unknown metrics: "},
        // The text is read whole: nothing may follow the two weights.
        {"tversky 0.7 0.3 junk", "unknown metrics: "},
        {"tversky 0.7 0.3 0.1", "unknown metrics: "},
        {"tversky 0.7 0.3x", "unknown metrics: "},
    };
    for (const auto& c : weights)
    {
        SCOPED_TRACE(c.metric);
        EXPECT_EQ(-2, sulvoSetupMatch("SIM", "c1ccccc1O", c.metric));
        EXPECT_EQ(std::string("sulvo similarity: ") + c.refusal + c.metric, vorzoGetError());
    }
    EXPECT_EQ(1, sulvoSetupMatch("SIM", "c1ccccc1O", "tversky 0 1")) << vorzoGetError();

    ASSERT_EQ(1, sulvoSetupMatch("SIM", "c1ccccc1O", "")) << vorzoGetError();
    SulvoSimilarity& similarity = vorzo_core::sulvoContext(vorzo_core::VorzoCore::getInstance()).similarity;
    int q = similarity.getQueryBits();
    ASSERT_GT(q, 0);
    ASSERT_LE(q, 20);

    // The same molecule scores 1, another one less.
    float score = -1;
    EXPECT_EQ(1, matchText("Oc1ccccc1"));
    EXPECT_EQ(1, sulvoSimilarityGetScore(&score));
    EXPECT_FLOAT_EQ(1.0f, score);
    EXPECT_EQ(1, matchText("CCCCCCCC"));
    EXPECT_EQ(1, sulvoSimilarityGetScore(&score));
    EXPECT_LT(score, 1.0f);

    // Tanimoto bounds 0.5 to 1 where q + t = 20: common bits 7 to 10.
    ASSERT_EQ(1, sulvoSimilaritySetMinMaxBounds(0.5f, 1.0f));
    int bits[3] = {20 - q, 20 - q, 0};
    int* lower = nullptr;
    int* upper = nullptr;
    ASSERT_EQ(1, sulvoSimilarityGetBitMinMaxBoundsArray(3, bits, &lower, &upper)) << vorzoGetError();
    EXPECT_EQ(12, (int)((char*)upper - (char*)lower));
    EXPECT_EQ(7, lower[0]);
    EXPECT_EQ(10, upper[0]);

    // A score of exactly 0.5 lies within 0.5 to 1.
    EXPECT_TRUE(similarity.match(2 * q, q));
    EXPECT_FLOAT_EQ(0.5f, similarity.getSimilarityScore());
    EXPECT_FALSE(similarity.match(2 * q + 1, q));

    // The bounds stay across setups.
    ASSERT_EQ(1, sulvoSetupMatch("SIM", "CCO", "tanimoto"));
    EXPECT_FLOAT_EQ(0.5f, similarity.bottom);
    ASSERT_EQ(1, sulvoSimilaritySetMinMaxBounds(-0.6f, 1.0f));
    EXPECT_EQ(-2, sulvoSimilarityGetBitMinMaxBoundsArray(3, bits, &lower, &upper));
    EXPECT_EQ(std::string("sulvo similarity: bad lower bound: -0.600000"), vorzoGetError());

    // Bounds whose quotient is infinite, undefined or beyond int are
    // clamped: an empty interval stays empty, an undefined one is widest.
    const struct
    {
        const char* metric;
        float lower, upper;
        int low, high;
    } clamped[] = {
        {"tanimoto", 0.0f, -1.0f, 0, INT_MIN},
        {"tversky 0.5 0.5", 0.0f, 1e30f, 0, INT_MAX},
        {"tversky 0 0", 1.0f, 1.0f, 0, INT_MAX},
        {"euclid-sub", -1e30f, 1e30f, INT_MIN, INT_MAX},
    };
    for (const auto& c : clamped)
    {
        SCOPED_TRACE(c.metric);
        ASSERT_EQ(1, sulvoSetupMatch("SIM", "c1ccccc1O", c.metric)) << vorzoGetError();
        ASSERT_EQ(1, sulvoSimilaritySetMinMaxBounds(c.lower, c.upper));
        ASSERT_EQ(1, sulvoSimilarityGetBitMinMaxBoundsArray(1, bits, &lower, &upper)) << vorzoGetError();
        EXPECT_EQ(c.low, lower[0]);
        EXPECT_EQ(c.high, upper[0]);
    }

    // Stored records are scored against the bounds.
    StoredRecord same = storedRecordOf("CCO");
    ASSERT_EQ(1, sulvoSetupMatch("SIM", "CCO", ""));
    ASSERT_EQ(1, sulvoSimilaritySetMinMaxBounds(0.9f, 1.0f));
    EXPECT_EQ(1, matchRecord(same));
    StoredRecord other = storedRecordOf("c1ccccc1CCCCN");
    EXPECT_EQ(0, matchRecord(other));

    // The similarity calls need a similarity setup.
    ASSERT_EQ(1, sulvoSetupMatch("SUB", "CCO", ""));
    EXPECT_EQ(-2, sulvoSimilarityGetScore(&score));
    EXPECT_EQ(std::string("core: Undefined search type"), vorzoGetError());
}

TEST(SulvoMatch, GrossFormulaSearch)
{
    MatchSession s;
    const struct
    {
        const char* query;
        const char* conditions;
    } cases[] = {
        {">= C6 H6", "cnt_C >= 6 AND cnt_H >= 6"},
        {"<= C6 H6", "cnt_C <= 6 AND cnt_N <= 0 AND cnt_O <= 0 AND cnt_P <= 0 AND cnt_S <= 0 AND cnt_H <= 6"},
        {"= C2 H6 O", "gross = 'C2 O H6'"},
        {"  >=Cl", ""},
        {">= C H3 C H3", "cnt_C >= 2 AND cnt_H >= 6"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.query);
        ASSERT_EQ(1, sulvoSetupMatch("GROSS", c.query, nullptr)) << vorzoGetError();
        const char* conditions = sulvoGrossGetConditions();
        ASSERT_NE(nullptr, conditions) << vorzoGetError();
        EXPECT_EQ(std::string(c.conditions), conditions);
    }

    // The element outside the six still counts in the check.
    ASSERT_EQ(1, sulvoSetupMatch("GROSS", ">= Cl", nullptr));
    EXPECT_EQ(0, matchText("C2 H6 O"));
    EXPECT_EQ(1, matchText("C2 Cl H5"));

    // Mended: only length bytes of the target are read.
    ASSERT_EQ(1, sulvoSetupMatch("GROSS", "= C2 H6 O", nullptr));
    EXPECT_EQ(1, sulvoMatchTarget("C2 O H6xyz", 7));
    EXPECT_EQ(0, sulvoMatchTarget("C2 O H6xyz", 6));

    const struct
    {
        const char* query;
        const char* error;
    } errors[] = {
        {"C6", "gross formula: expected one of '<= >= =', got C"},
        {"> C6", "gross formula: expecting '=' after '>'"},
        {"<C6", "gross formula: expecting '=' after '<'"},
    };
    for (const auto& e : errors)
    {
        SCOPED_TRACE(e.query);
        EXPECT_EQ(-2, sulvoSetupMatch("GROSS", e.query, nullptr));
        EXPECT_EQ(std::string(e.error), vorzoGetError());
    }

    ASSERT_EQ(1, sulvoSetupMatch("EXACT", "CCO", ""));
    EXPECT_EQ(nullptr, sulvoGrossGetConditions());
    EXPECT_EQ(std::string("core: Search type must be 'GROSS'"), vorzoGetError());
}

TEST(SulvoMatch, GrossAndMassCalls)
{
    MatchSession s;
    const char* gross = sulvoGross("CCO", 3);
    ASSERT_NE(nullptr, gross) << vorzoGetError();
    EXPECT_EQ(std::string("C2 O H6"), gross);

    const struct
    {
        const char* type;
        double mass;
    } masses[] = {
        {"MONOISOTOPIC-MASS", 46.0419}, {nullptr, 46.069}, {"", 46.069}, {"Molecular-Weight", 46.069},
        {"most-abundant-mass", 46.0419},
    };
    for (const auto& m : masses)
    {
        SCOPED_TRACE(m.type == nullptr ? "(null)" : m.type);
        float mass = 0;
        double mass_d = 0;
        EXPECT_EQ(1, sulvoMass("CCO", 3, m.type, &mass)) << vorzoGetError();
        EXPECT_EQ(1, sulvoMassD("CCO", 3, m.type, &mass_d)) << vorzoGetError();
        EXPECT_NEAR(m.mass, mass, 0.001);
        EXPECT_NEAR(m.mass, mass_d, 0.001);
    }
    float mass = 0;
    EXPECT_EQ(-1, sulvoMass("CCO", 3, "average", &mass));
    EXPECT_EQ(std::string("core: unknown mass specifier: average"), vorzoGetError());
    // A structure that can not be loaded is told apart: 0, the reader's
    // message in the warning.
    EXPECT_EQ(0, sulvoMass("C1CC", 4, nullptr, &mass));
    EXPECT_EQ(0u, std::string(vorzoGetWarning()).find("molecule auto loader: SMILES loader: ")) << vorzoGetWarning();
    EXPECT_EQ(nullptr, sulvoGross("C1CC", 4));
}

// Whether the index takes the row: 1, or 0 with the warning set when it
// leaves the row out.
int indexTakes(const std::string& row)
{
    EXPECT_EQ(1, vorzoIndexBegin()) << vorzoGetError();
    vorzoSetIndexRecordData(1, row.data(), (int)row.size());
    int taken = sulvoIndexProcessSingleRecord();
    vorzoIndexEnd();
    return taken;
}

TEST(SulvoMatch, TargetsTheIndexLeavesOutAreRejectedByEverySearch)
{
    MatchSession s;
    markRulesReady();
    // Rows the index leaves out: a bad valence of a plain atom, and aromatic
    // atoms that the gross formula and mass alone would still count.
    const struct
    {
        const char* row;
        const char* message;
    } bad_rows[] = {
        {"CC(C)(C)(C)(C)C", "bad valence on C having 6 drawn bonds"},
        {"[b]1ccccc1", "can not calculate valence of B"},
        {"[si]1ccccc1", "can not calculate valence of Si"},
    };
    const struct
    {
        const char* type;
        const char* query;
        const char* options;
    } searches[] = {
        {"SUB", "C", ""},           {"SMARTS", "[#6]", ""}, {"EXACT", "CC(C)(C)C", ""},
        {"SUB", "C", "TAU"},        {"EXACT", "CC(C)(C)C", "TAU"},
        {"SIM", "CC(C)(C)C", ""},   {"GROSS", ">= C", nullptr},
    };
    for (const auto& row : bad_rows)
    {
        SCOPED_TRACE(row.row);
        EXPECT_EQ(0, indexTakes(row.row));
        EXPECT_NE(std::string::npos, std::string(vorzoGetWarning()).find(row.message)) << vorzoGetWarning();
        for (const auto& search : searches)
        {
            SCOPED_TRACE(std::string(search.type) + " " + (search.options != nullptr ? search.options : ""));
            ASSERT_EQ(1, sulvoSetupMatch(search.type, search.query, search.options)) << vorzoGetError();
            if (std::string(search.type) == "GROSS")
            {
                // The gross match compares the target's formula.
                const char* formula = "unset";
                EXPECT_EQ(0, sulvoTargetGross(row.row, (int)strlen(row.row), &formula));
                EXPECT_EQ(nullptr, formula);
            }
            else
                EXPECT_EQ(-1, matchText(row.row));
            EXPECT_NE(std::string::npos, std::string(vorzoGetWarning()).find(row.message)) << vorzoGetWarning();
            EXPECT_EQ(std::string(""), vorzoGetError());
        }
        float mass = -1;
        EXPECT_EQ(0, sulvoMass(row.row, (int)strlen(row.row), nullptr, &mass));
        EXPECT_NE(std::string::npos, std::string(vorzoGetWarning()).find(row.message)) << vorzoGetWarning();
    }

    // A row the index takes is matched and scored.
    const char* good = "CC(C)(C)C";
    EXPECT_EQ(1, indexTakes(good));
    for (const auto& search : searches)
    {
        SCOPED_TRACE(search.type);
        if (std::string(search.type) == "GROSS")
            continue;
        ASSERT_EQ(1, sulvoSetupMatch(search.type, search.query, search.options)) << vorzoGetError();
        EXPECT_EQ(1, matchText(good));
    }
    const char* formula = nullptr;
    ASSERT_EQ(1, sulvoTargetGross(good, (int)strlen(good), &formula)) << vorzoGetError();
    EXPECT_EQ(std::string("C5 H12"), formula);
    float mass = -1;
    EXPECT_EQ(1, sulvoMass(good, (int)strlen(good), nullptr, &mass));
    EXPECT_NEAR(72.15, mass, 0.01);
}

TEST(SulvoMatch, TargetGrossFailuresOtherThanTheTargetFailTheCall)
{
    MatchSession s;
    const char* formula = "unset";
    EXPECT_EQ(0, sulvoTargetGross("C1CC", 4, &formula));
    EXPECT_EQ(0u, std::string(vorzoGetWarning()).find("molecule auto loader: SMILES loader: ")) << vorzoGetWarning();
    EXPECT_EQ(-1, sulvoTargetGross("CCO", -1, &formula));
    EXPECT_EQ(std::string("core: bad structure data of -1 bytes"), vorzoGetError());
    EXPECT_EQ(-1, sulvoTargetGross("CCO", 3, nullptr));
    EXPECT_EQ(std::string("core: formula result is null"), vorzoGetError());
    // A timeout says nothing about the target: the strip's hydrogens are
    // restored in exponential time.
    std::string strip = fiveRingStripSmiles(16);
    ASSERT_EQ(1, vorzoSetConfigInt("timeout", 200));
    EXPECT_EQ(-1, sulvoTargetGross(strip.data(), (int)strip.size(), &formula));
    EXPECT_NE(std::string::npos, std::string(vorzoGetError()).find("The operation timed out: 200 ms"))
        << vorzoGetError();
    ASSERT_EQ(1, vorzoSetConfigInt("timeout", 0));
}

TEST(SulvoMatch, QueryInformationByType)
{
    MatchSession s;
    EXPECT_EQ(-2, sulvoNeedCoords());
    EXPECT_EQ(std::string("core: Invalid search type"), vorzoGetError());
    EXPECT_EQ(-2, sulvoMatchTargetBinary("x", 1, nullptr, 0));
    EXPECT_EQ(std::string("core: Undefined search type"), vorzoGetError());
    const char* fp = nullptr;
    int length = 0;
    EXPECT_EQ(-2, sulvoGetQueryFingerprint(&fp, &length));
    EXPECT_EQ(std::string("core: Undefined search type"), vorzoGetError());

    ASSERT_EQ(1, sulvoSetupMatch("GROSS", ">= C", nullptr));
    EXPECT_EQ(-2, sulvoMatchTargetBinary("x", 1, nullptr, 0));
    EXPECT_EQ(std::string("core: Invalid search type"), vorzoGetError());
    EXPECT_EQ(-2, sulvoGetQueryFingerprint(&fp, &length));
    EXPECT_EQ(std::string("core: Invalid search type"), vorzoGetError());

    // The substructure fingerprint is built on the first request and holds
    // only bits a matching target has too.
    ASSERT_EQ(1, sulvoSetupMatch("SUB", "c1ccccc1O", ""));
    ASSERT_EQ(1, sulvoGetQueryFingerprint(&fp, &length)) << vorzoGetError();
    ASSERT_EQ(sulvo_fingerprint_bytes, length);
    std::string query_fp(fp, length);
    std::string target = "CCc1ccccc1O";
    ASSERT_EQ(1, vorzoIndexBegin());
    vorzoSetIndexRecordData(1, target.data(), (int)target.size());
    ASSERT_EQ(1, sulvoIndexProcessSingleRecord());
    PreparedMolecule record = readPrepared();
    vorzoIndexEnd();
    for (int i = 0; i < length; i++)
        EXPECT_EQ(0, query_fp[i] & ~record.fp[i]) << i;

    const char* expected_names[] = {"cnt_C", "cnt_N", "cnt_O", "cnt_P", "cnt_S", "cnt_H"};
    for (int i = 0; i < 6; i++)
    {
        const char* name = sulvoGetCountedElementName(i);
        ASSERT_NE(nullptr, name);
        EXPECT_EQ(std::string(expected_names[i]), name);
    }
    for (int i : {6, -1})
    {
        EXPECT_EQ(nullptr, sulvoGetCountedElementName(i));
        EXPECT_EQ("core: counted element index " + std::to_string(i) + " is out of range", vorzoGetError());
    }
}

TEST(SulvoMatch, TimeLimits)
{
    MatchSession s;
    // Mended: the text match runs under the context's time limit too. The
    // strip's hydrogens are restored in exponential time. A match that runs
    // out of time fails the call: it says nothing about the target, which
    // must not be rejected as a bad structure.
    // Each limit is set once the query is prepared: only the match, which
    // runs far past it on any machine, has to meet it.
    std::string strip = fiveRingStripSmiles(16);
    ASSERT_EQ(1, sulvoSetupMatch("SUB", "C", "")) << vorzoGetError();
    ASSERT_EQ(1, vorzoSetConfigInt("timeout", 200));
    EXPECT_EQ(-2, matchText(strip));
    // The dearomatizer's poll or that of a step it runs ends it.
    EXPECT_NE(std::string::npos, std::string(vorzoGetError()).find("The operation timed out: 200 ms"))
        << vorzoGetError();
    ASSERT_EQ(1, vorzoSetConfigInt("timeout", 0));

    // An embedding search that runs past 1 ms: an odd ring in a honeycomb,
    // which has none, so that every path is tried.
    std::string honeycomb = honeycombSmiles(16, 16);
    ASSERT_EQ(1, sulvoSetupMatch("SUB", ("C1" + std::string(20, 'C') + "1").c_str(), "")) << vorzoGetError();
    ASSERT_EQ(1, vorzoSetConfigInt("timeout", 1));
    EXPECT_EQ(-2, matchText(honeycomb));
    EXPECT_NE(std::string::npos, std::string(vorzoGetError()).find("The operation timed out: 1 ms"))
        << vorzoGetError();
    std::string chain(3000, 'C');

    // The canonical numbering of rings of 3 to 12 atoms, each once (75
    // atoms, read at once; their search runs for minutes, since its
    // refinement cannot tell the rings apart), stops at its limit. The
    // limit counts polls here, not real time, so that it runs out in the
    // search, past the few polls of the reader, on a machine of any speed.
    {
        tarvic::test::PollClock clock(1);
        ASSERT_EQ(1, vorzoSetConfigInt("timeout", 100));
        std::string rings;
        for (int size = 3; size <= 12; size++)
            rings += (rings.empty() ? "C1" : ".C1") + std::string(size - 2, 'C') + "C1";
        EXPECT_EQ(nullptr, sulvoSMILES(rings.data(), (int)rings.size(), 1));
        EXPECT_EQ(std::string("Molecule automorphism search timeout: The operation timed out: 100 ms"),
                  vorzoGetError());
    }

    // Without a limit nothing stops.
    ASSERT_EQ(1, vorzoSetConfigInt("timeout", 0));
    ASSERT_EQ(1, sulvoSetupMatch("SUB", "CCCN", ""));
    EXPECT_EQ(0, matchText(chain));
}
