// SulvoExact: the option words, the query and target preparation with the
// match, and the component hashes.
#include "search_core/sulvo_exact.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/tests/expect_error.h"
#include "formats/cmf_saver.h"
#include "formats/smiles_loader.h"
#include "graph/filter.h"
#include "graph/subgraph_hash.h"
#include "interchange/molecule_auto_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "search_core/tests/core_session.h"
#include "search_core/tests/sulvo_fixture.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;
using vorzo_core::SulvoExact;
using vorzo_core::VorzoCore;

namespace
{
std::vector<std::pair<int, int>> hashesOf(const char* smiles)
{
    Molecule mol;
    BufferScanner scanner(smiles);
    SmilesLoader(scanner).loadMolecule(mol);
    ReusableObjArray<SulvoExact::HashElement> hashes;
    SulvoExact::calculateHash(mol, hashes);
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < hashes.size(); i++)
        out.emplace_back(hashes[i].count, hashes[i].hash);
    return out;
}

// The component hashes as their definition builds them: a hydrogen-free
// copy of the molecule, each component copied out of it in component order
// and hashed on its own.
std::vector<std::pair<int, int>> hashesByCopies(const char* smiles)
{
    Molecule mol;
    BufferScanner scanner(smiles);
    SmilesLoader(scanner).loadMolecule(mol);
    Array<int> heavy_atoms;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        if (mol.getAtomNumber(v) != 1)
            heavy_atoms.push(v);
    Molecule heavy;
    heavy.makeSubmolecule(mol, heavy_atoms, nullptr, 0);
    std::vector<std::pair<int, int>> out;
    int components = heavy.countComponents();
    for (int c = 0; c < components; c++)
    {
        Filter filter(heavy.getDecomposition().ptr(), Filter::EQ, c);
        Molecule component;
        component.makeSubmolecule(heavy, filter, nullptr, nullptr, 0);
        Array<int> codes;
        codes.clear_resize(component.vertexEnd());
        for (int v = component.vertexBegin(); v != component.vertexEnd(); v = component.vertexNext(v))
            codes[v] = component.atomCode(v);
        SubgraphHash hasher(component);
        hasher.vertex_codes = &codes;
        hasher.iteration_count = (component.edgeCount() + 1) / 2;
        int hash = (int)hasher.getHash();
        auto found = std::find_if(out.begin(), out.end(), [hash](const std::pair<int, int>& e) { return e.second == hash; });
        if (found != out.end())
            found->first++;
        else
            out.emplace_back(1, hash);
    }
    return out;
}

// A V2000 molfile of a ring of n carbons drawn as a regular polygon, with
// its first bond double: the drawing makes that bond cis.
std::string drawnRing(int n)
{
    char line[128];
    std::string text = "\n  drawn\n\n";
    snprintf(line, sizeof(line), "%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", n, n);
    text += line;
    for (int i = 0; i < n; i++)
    {
        double angle = 2 * M_PI * i / n;
        snprintf(line, sizeof(line), "%10.4f%10.4f%10.4f C   0  0  0  0  0  0  0  0  0  0  0  0\n",
                 1.5 * cos(angle), 1.5 * sin(angle), 0.0);
        text += line;
    }
    for (int i = 0; i < n; i++)
    {
        snprintf(line, sizeof(line), "%3d%3d%3d  0\n", i + 1, (i + 1) % n + 1, i == 0 ? 2 : 1);
        text += line;
    }
    return text + "M  END\n";
}

// The compact record of a structure, aromatized as the index stores it.
void storedRecord(const std::string& text, Array<char>& cmf)
{
    Molecule mol;
    BufferScanner scanner(text.c_str());
    MoleculeAutoLoader(scanner).loadMolecule(mol);
    MoleculeAromatizer::aromatizeBonds(mol, AromaticityOptions(AromaticityOptions::PLAIN));
    ArrayOutput output(cmf);
    CmfSaver(VorzoCore::getInstance().context().cmf_dict, output).saveMolecule(mol);
}

struct ExactSession
{
    ExactSession() : exact(VorzoCore::getInstance().context())
    {
    }
    ScopedCoreSession session;
    SulvoExact exact;
};
} // namespace

TEST(SulvoExact, OptionWords)
{
    ScopedCoreSession session;
    SulvoExact exact(VorzoCore::getInstance().context());
    const struct
    {
        const char* options;
        int flags;
        float rms;
        bool components;
        bool coords;
    } cases[] = {
        {"ELE MAS", 3, 0, true, false},
        {"ALL -FRA", 7, 0, true, false},
        {"", 15, 0, false, false},
        {nullptr, 15, 0, false, false},
        {"all -ste", 11, 0, false, false},
        // The number ends the words: ELE is not read.
        {"0.3 ELE", 16, 0.3f, true, true},
        {"NONE", 0, 0, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.options == nullptr ? "(null)" : c.options);
        EXPECT_TRUE(exact.parse(c.options));
        EXPECT_EQ(c.flags, exact.getFlags());
        EXPECT_FLOAT_EQ(c.rms, exact.rms_limit);
        EXPECT_EQ(c.components, exact.needComponentMatching());
        EXPECT_EQ(c.coords, exact.needCoords());
    }

    // TAU anywhere, any case, goes to the tautomer search: nothing changes.
    for (const char* options : {"ele tau", "TAU", "ELE Tautomer", "xTaUx"})
    {
        SCOPED_TRACE(options);
        exact.parse("ELE");
        EXPECT_FALSE(exact.parse(options));
        EXPECT_EQ(1, exact.getFlags());
    }
    EXPECT_TARVIC_ERROR(exact.parse("ELE BOGUS"), Exception, "molecule exact matcher: parseConditions(): unknown token BOGUS");
}

TEST(SulvoExact, ComponentHashes)
{
    auto cc = hashesOf("CC");
    ASSERT_EQ(1u, cc.size());
    EXPECT_EQ((std::vector<std::pair<int, int>>{{2, cc[0].second}}), hashesOf("CC.CC"));

    auto salt = hashesOf("[Na+].[Cl-]");
    ASSERT_EQ(2u, salt.size());
    EXPECT_EQ(1, salt[0].first);
    EXPECT_EQ(1, salt[1].first);
    EXPECT_NE(salt[0].second, salt[1].second);
    // First appearance first.
    EXPECT_EQ(hashesOf("[Na+]")[0].second, salt[0].second);

    EXPECT_TRUE(hashesOf("[H][H]").empty());
    // Bond orders, charges, isotopes and hydrogens do not enter the hash.
    EXPECT_EQ(hashesOf("CCO"), hashesOf("[O-]CC"));
    EXPECT_EQ(hashesOf("C=CO"), hashesOf("CCO"));
    EXPECT_EQ(hashesOf("[13CH3]CO"), hashesOf("[H]OC([H])([H])C"));
    EXPECT_NE(hashesOf("CCO"), hashesOf("CCN"));
    EXPECT_NE(hashesOf("CCCO"), hashesOf("CC(C)O"));
    // Pseudo-atoms hash by their label.
    EXPECT_NE(hashesOf("C* |$;Xy$|"), hashesOf("C* |$;Ab$|"));
    EXPECT_EQ(hashesOf("C*.C* |$;Xy;;Xy$|")[0].first, 2);
}

TEST(SulvoExact, HashesAreThoseOfCopiedComponents)
{
    for (const char* smiles :
         {"CCO", "CC.CC", "[Na+].[Cl-].O", "[H][H]", "[H]C([H])([H])[H]", "C1CCC2CCCCC2C1.c1ccccc1.CC", "O.[2H]O[2H]",
          "C* |$;Xy$|", "CC(=O)Oc1ccccc1C(=O)O.CC(=O)Oc1ccccc1C(=O)O", "C[C@H](N)C(=O)O", "[H]N1C=CC=C1.N.N.[NH4+]"})
    {
        SCOPED_TRACE(smiles);
        EXPECT_EQ(hashesByCopies(smiles), hashesOf(smiles));
    }
}

TEST(SulvoExact, QueryTargetAndMatch)
{
    ScopedCoreSession session;
    configureMoleculeDefaults();
    SulvoExact exact(VorzoCore::getInstance().context());

    ASSERT_TRUE(exact.parse("ALL"));
    exact.loadQuery("OC1=CC=CC=C1");
    // The query is aromatized: the aromatic target is the same molecule.
    exact.loadTarget("Oc1ccccc1");
    EXPECT_TRUE(exact.matchLoadedTarget());
    exact.loadTarget("Oc1ccccc1C");
    EXPECT_FALSE(exact.matchLoadedTarget());
    EXPECT_EQ(1, exact.getQueryHash().size());

    // A stored record: decoded with the context's dictionary, not
    // aromatized again.
    Molecule target;
    BufferScanner scanner("c1ccccc1O");
    SmilesLoader(scanner).loadMolecule(target);
    MoleculeAromatizer::aromatizeBonds(target, AromaticityOptions(AromaticityOptions::PLAIN));
    Array<char> cmf;
    {
        ArrayOutput output(cmf);
        CmfSaver(VorzoCore::getInstance().context().cmf_dict, output).saveMolecule(target);
    }
    EXPECT_TRUE(exact.matchBinary(cmf, nullptr));

    // Charges count only under ELE.
    exact.parse("NONE");
    exact.loadQuery("CC[O-]");
    exact.loadTarget("CCO");
    EXPECT_TRUE(exact.matchLoadedTarget());
    exact.parse("ELE");
    exact.loadQuery("CC[O-]");
    EXPECT_FALSE(exact.matchLoadedTarget());


    // Bad structures are the loader's errors.
    EXPECT_THROW(exact.loadQuery("C1CC"), Exception);
}

// Under STE a double bond in a ring of eight or more atoms keeps its
// configuration, as a chain bond does: trans- and cis-cyclooctene and
// -cycloundecene differ, as text targets and stored records alike. A smaller
// ring fixes the bond: a drawn cyclohexene (which reads as cis) is the
// cyclohexene of a SMILES text without a configuration.
TEST(SulvoExact, RingCisTransUnderStereo)
{
    ScopedCoreSession session;
    configureMoleculeDefaults();
    SulvoExact exact(VorzoCore::getInstance().context());
    struct Case
    {
        std::string query;
        std::string target;
        const char* options;
        bool match;
    };
    const Case cases[] = {
        {"C1CCCC/C=C/CCCC1", "C1CCCC/C=C\\CCCC1", "ALL", false},
        {"C1CCCC/C=C/CCCC1", "C1CCCC/C=C/CCCC1", "ALL", true},
        {"C1CCCC/C=C/CCCC1", "C1CCCCCCCCC=C1 |t:9|", "", true},
        {"C1CCCC/C=C/CCCC1", "C1CCCC/C=C\\CCCC1", "ALL -STE", true},
        {"C1CC/C=C/CCC1", "C1CC/C=C\\CCC1", "STE", false},
        {"C/C=C/C", "C/C=C\\C", "ALL", false},
        // A query without a configuration takes either; one with a
        // configuration needs it in the target.
        {"C1CCCCC=CCCCC1", "C1CCCC/C=C/CCCC1", "ALL", true},
        {"C1CCCC/C=C/CCCC1", "C1CCCCC=CCCCC1", "ALL", false},
        // The drawn octagon is cis-cyclooctene.
        {drawnRing(8), "C1CC/C=C\\CCC1", "ALL", true},
        {drawnRing(8), "C1CC/C=C/CCC1", "ALL", false},
        {"C1CC/C=C/CCC1", drawnRing(8), "ALL", false},
        // Seven atoms and fewer: the marks change nothing.
        {"C1CC/C=C/CC1", "C1CC/C=C\\CC1", "ALL", true},
        {drawnRing(7), "C1CCCCC=C1", "ALL", true},
        {drawnRing(6), "C1CCCC=C1", "ALL", true},
        {"C1CCCC=C1", drawnRing(6), "ALL", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.query + " / " + c.target + " / " + c.options);
        ASSERT_TRUE(exact.parse(c.options));
        exact.loadQuery(c.query.c_str());
        exact.loadTarget(c.target.c_str());
        EXPECT_EQ(c.match, exact.matchLoadedTarget());
        Array<char> cmf;
        storedRecord(c.target, cmf);
        EXPECT_EQ(c.match, exact.matchBinary(cmf, nullptr));
    }
}
