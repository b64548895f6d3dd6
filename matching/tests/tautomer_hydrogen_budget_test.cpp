// The hydrogen budget of a tautomer target: the multiple bonds a query needs
// against those the target holds, an atom's needs against its capacity, and
// the hydrogens the atoms of an embedding keep.
#include "matching/tautomer_hydrogen_budget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

void loadTarget(const char* text, Molecule& mol)
{
    BufferScanner scanner(text);
    SmilesLoader(scanner).loadMolecule(mol);
    mol.restoreAromaticHydrogens();
    mol.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
}

// As written: a Kekule form of a query keeps its bonds.
void loadQuery(const char* text, QueryMolecule& query)
{
    BufferScanner scanner(text);
    SmilesLoader(scanner).loadQueryMolecule(query);
}

} // namespace

// A Kekule query ring needs its double bonds from a target without aromatic
// bonds, none from one whose aromatic bonds can hold it.
TEST(TautomerHydrogenBudgetTest, QueryNeedsNoMoreMultipleBondsThanTheTargetHolds)
{
    const struct
    {
        const char* query;
        const char* target;
        bool fits;
    } cases[] = {
        {"C1=CC=NC=C1", "CC1CCNCC1CC1CCNCC1C", false},
        {"C1=CC=NC=C1", "c1ccncc1", true},
        {"C1=CC=NC=C1", "C1=CCNC=C1", false},
        {"C=CC=C", "CC=CC", false},
        {"C=CC=C", "CC=CC=O", true},
        {"C#C", "C=CC=C", true},
        {"C#C", "CC=CC", false},
        {"CC", "CC", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.query) + " in " + c.target);
        Molecule target;
        loadTarget(c.target, target);
        QueryMolecule query;
        loadQuery(c.query, query);
        TautomerHydrogenBudget budget;
        budget.setTarget(target, false);
        ASSERT_TRUE(budget.known());
        budget.setQuery(query);
        EXPECT_EQ(c.fits, budget.queryFits());
    }
}

// The double-bonded nitrogen of a query on a target nitrogen: one without
// hydrogens or multiple bonds cannot take the bond, but for an aromatic
// one, whose aromatic bonds may hold the query's ring as an aromatic ring.
// A charge counts as a hydrogen the nitrogen can give, unless only real
// hydrogens move.
TEST(TautomerHydrogenBudgetTest, AtomNeedsNoMoreThanItsCapacity)
{
    const struct
    {
        const char* target;
        int target_atom;
        bool force_hydrogens;
        bool fits;
    } cases[] = {
        {"CN(C)C", 1, false, false},
        {"CNC", 1, false, true},
        {"CN=C", 1, false, true},
        {"Cn1ccnc1", 1, false, true},
        {"C[N+](C)(C)C", 1, false, true},
        {"C[N+](C)(C)C", 1, true, false},
    };
    QueryMolecule query;
    loadQuery("C=N", query);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.target) + (c.force_hydrogens ? " HYD" : ""));
        Molecule target;
        loadTarget(c.target, target);
        TautomerHydrogenBudget budget;
        budget.setTarget(target, c.force_hydrogens);
        ASSERT_TRUE(budget.known());
        budget.setQuery(query);
        EXPECT_EQ(c.fits, budget.atomFits(1, c.target_atom));
    }
}

// A saturated query ring on a benzene ring keeps two hydrogens on each
// atom without a substituent (its bonds all single there, as no query bond
// can be more) and one on each with a chlorine: nine, where
// 1,3,5-trichlorobenzene holds three. On methylcyclohexane each CH2 keeps
// its two, the CH may lose its hydrogen to a methylene.
TEST(TautomerHydrogenBudgetTest, EmbeddedAtomsKeepTheHydrogensTheirBondsLeave)
{
    const struct
    {
        const char* target;
        std::vector<int> ring;
        bool fits;
        std::vector<int> least;
        std::vector<int> most;
    } cases[] = {
        {"Clc1cc(Cl)cc(Cl)c1", {1, 2, 3, 5, 6, 8}, false, {}, {}},
        {"c1ccccc1", {0, 1, 2, 3, 4, 5}, false, {}, {}},
        {"CC1CCCCC1", {1, 2, 3, 4, 5, 6}, true, {0, 2, 2, 2, 2, 2}, {1, 2, 2, 2, 2, 2}},
    };
    QueryMolecule query;
    loadQuery("C1CCCCC1", query);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.target);
        Molecule target;
        loadTarget(c.target, target);
        std::vector<int> core_super(target.vertexEnd(), -1);
        for (int q = 0; q < (int)c.ring.size(); q++)
            core_super[c.ring[q]] = q;
        TautomerHydrogenBudget budget;
        budget.setTarget(target, false);
        budget.setQuery(query);
        Array<int> least, most;
        EXPECT_EQ(c.fits, budget.embeddingFits(query, target, c.ring.data(), core_super.data(), least, most));
        for (int q = 0; q < (int)c.least.size(); q++)
        {
            EXPECT_EQ(c.least[q], least[q]) << q;
            EXPECT_EQ(c.most[q], most[q]) << q;
        }
    }
}

// A target with an atom the budget cannot weigh refuses nothing.
TEST(TautomerHydrogenBudgetTest, PseudoAtomsLeaveTheBudgetUnknown)
{
    Molecule target;
    loadTarget("CC", target);
    int pseudo = target.addAtom(Molecule::ELEM_PSEUDO);
    target.setPseudoAtom(pseudo, "Xx");
    target.addBond(1, pseudo, 1);
    QueryMolecule query;
    loadQuery("C=C=C=C", query);
    TautomerHydrogenBudget budget;
    budget.setTarget(target, false);
    budget.setQuery(query);
    EXPECT_FALSE(budget.known());
    EXPECT_TRUE(budget.queryFits());
    EXPECT_TRUE(budget.atomFits(1, 0));
}
