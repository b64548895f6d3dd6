// The Kekule forms a tautomer query is matched in: as many as the query's
// symmetry leaves apart, whatever the spelling, and the hydrogen counts a
// tautomer query does not keep.
#include "search_core/tautomer_query_forms.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"
#include "search_core/match_aromatization.h"

using namespace tarvic;

namespace
{

int substructureForms(const char* text, PtrArray<BaseMolecule>& forms)
{
    QueryMolecule query;
    BufferScanner scanner(text);
    SmilesLoader(scanner).loadQueryMolecule(query);
    vorzo_core::tautomerQueryForms(query, forms);
    return forms.size();
}

int exactForms(const char* text)
{
    Molecule query;
    BufferScanner scanner(text);
    SmilesLoader(scanner).loadMolecule(query);
    Molecule::checkForConsistency(query);
    vorzo_core::aromatizeForMatching(query);
    PtrArray<BaseMolecule> forms;
    vorzo_core::tautomerQueryForms(query, forms);
    return forms.size();
}

// The atoms of the form that state a hydrogen count.
int countedAtoms(BaseMolecule& form)
{
    int count = 0;
    QueryMolecule& query = form.asQueryMolecule();
    for (int v = query.vertexBegin(); v != query.vertexEnd(); v = query.vertexNext(v))
        count += query.getAtom(v).hasConstraint(QueryMolecule::ATOM_TOTAL_H) ? 1 : 0;
    return count;
}

} // namespace

// Forms the symmetry of the query maps onto each other are one (phenol's
// two, biphenyl's four, 4-methylpyridine's two); those it does not stay
// apart (o-cresol's two, 3-methylpyridine's two, quinoline's three in two
// sets). A substructure query has forms only where a ring holding a
// heteroatom is aromatic.
TEST(TautomerQueryForms, OneFormOfEachSetTheSymmetryMakesAlike)
{
    const struct
    {
        const char* aromatic;
        const char* kekule;
        int substructure;
        int exact;
    } cases[] = {
        {"Oc1ccccc1", "OC1=CC=CC=C1", 0, 1},
        {"Cc1ccccc1O", "CC1=C(O)C=CC=C1", 0, 2},
        {"c1ccc2ccccc2c1", "C1=CC=C2C=CC=CC2=C1", 0, 2},
        {"c1ccc(-c2ccccc2)cc1", "C1=CC=C(C=C1)C1=CC=CC=C1", 0, 1},
        {"Oc1ccccn1", "OC1=NC=CC=C1", 2, 2},
        {"Cc1ccncc1", "CC1=CC=NC=C1", 1, 1},
        {"Cc1cccnc1", "CC1=CN=CC=C1", 2, 2},
        {"c1ccc2ncccc2c1", "C1=CC=C2N=CC=CC2=C1", 3, 3},
        // Not aromatic: the substructure query as written where it states
        // an aromatic NH (its count taken out), or no form at all.
        {"O=c1cccc[nH]1", nullptr, 1, 0},
        {"O=C1C=CC=CN1", nullptr, 0, 0},
        {"CC(C)=O", nullptr, 0, 0},
    };
    for (const auto& c : cases)
    {
        for (const char* text : {c.aromatic, c.kekule})
        {
            if (text == nullptr)
                continue;
            SCOPED_TRACE(text);
            PtrArray<BaseMolecule> forms;
            EXPECT_EQ(c.substructure, substructureForms(text, forms));
            EXPECT_EQ(c.exact, exactForms(text));
        }
    }

    // A query atom the symmetry test cannot read (an element list) keeps
    // every form.
    PtrArray<BaseMolecule> forms;
    EXPECT_EQ(2, substructureForms("[N,O]c1ccncc1", forms));
}

// In the aromatic spelling a ring nitrogen must state its hydrogen ([nH])
// where the Kekule spelling writes a plain N: that count, where it only
// repeats what the atom's bonds give, is no condition. A count the spelling
// does not force ([NH] between two single bonds, [cH], [CH]) is the
// writer's own and stays, as does one that says more ([NH2], [nH+]).
TEST(TautomerQueryForms, HydrogenCountsOnlyWhereTheySayMore)
{
    const struct
    {
        const char* query;
        int counted;
    } cases[] = {
        {"O=c1cccc[nH]1", 0},   {"c1cc[nH]c1", 0},  {"Cc1c[nH]cn1", 0}, {"C[NH]C(C)=O", 1},
        {"O=C1C=CC=C[NH]1", 1}, {"[cH]1ccccc1", 1}, {"C[CH](C)C", 1},   {"C[NH2]C", 1},
        {"c1cc[nH+]cc1", 1},    {"C[NH]", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.query);
        PtrArray<BaseMolecule> forms;
        QueryMolecule query;
        BufferScanner scanner(c.query);
        SmilesLoader(scanner).loadQueryMolecule(query);
        vorzo_core::tautomerQueryForms(query, forms);
        // Without forms the query is matched as written.
        if (forms.size() == 0)
        {
            EXPECT_EQ(c.counted, countedAtoms(query));
        }
        for (int i = 0; i < forms.size(); i++)
            EXPECT_EQ(c.counted, countedAtoms(*forms[i])) << i;
    }
}
