// Reads the first line of the input as a SMARTS query and the rest as a
// molecule (SMILES), prepares both as the search core does (aromatized,
// neighbourhood counters on both sides) and runs find and up to 100 findNext
// under a 1 s timeout; then the tautomer search in both modes (the first
// line read as a molecule for the exact one). A toolkit error (a refused text, the timeout) is
// allowed; a crash, a sanitizer report, another exception type, a hang or a
// target that lost or kept unfolded hydrogens is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "matching/molecule_neighbourhood_counters.h"
#include "matching/molecule_substructure_matcher.h"
#include "matching/molecule_tautomer_matcher.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

void search(QueryMolecule& query, Molecule& target, bool no_folding)
{
    MoleculeAtomNeighbourhoodCounters query_counters, target_counters;
    query_counters.calculate(query);
    target_counters.calculate(target);

    int atoms = target.vertexCount();
    MoleculeSubstructureMatcher::FragmentMatchCache cache;
    try
    {
        MoleculeSubstructureMatcher matcher(target);
        matcher.fragmentCache = &cache;
        matcher.highlightMatches = true;
        matcher.noQueryHydrogenFolding = no_folding;
        matcher.setNeiCounters(&query_counters, &target_counters);
        matcher.setQuery(query);
        if (matcher.find())
            for (int i = 0; i < 100 && matcher.findNext(); i++)
            {
            }
    }
    catch (Exception&)
    {
    }
    if (target.vertexCount() != atoms)
        abort();
}

void tautomerSearch(BaseMolecule& query, Molecule& target, bool substructure)
{
    int atoms = target.vertexCount();
    try
    {
        MoleculeTautomerMatcher matcher(target, substructure);
        matcher.highlight = true;
        matcher.setRules(0, false, false, RSMARTS);
        matcher.setQuery(query);
        matcher.find();
    }
    catch (Exception&)
    {
    }
    if (target.vertexCount() != atoms)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t eol = text.find('\n');
    if (eol == std::string::npos)
        return 0;
    std::string smarts = text.substr(0, eol);
    std::string smiles = text.substr(eol + 1);

    AutoCancellationHandler timeout(new TimeoutCancellationHandler(1000));
    QueryMolecule query;
    Molecule target;
    try
    {
        BufferScanner query_scanner(smarts.c_str(), (int)smarts.size());
        SmilesLoader query_loader(query_scanner);
        query_loader.loadSMARTS(query);
        query.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));

        BufferScanner target_scanner(smiles.c_str(), (int)smiles.size());
        SmilesLoader target_loader(target_scanner);
        target_loader.loadMolecule(target);
        target.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
    }
    catch (Exception&)
    {
        return 0;
    }

    search(query, target, false);
    search(query, target, true);

    tautomerSearch(query, target, true);
    Molecule exact_query;
    try
    {
        BufferScanner scanner(smarts.c_str(), (int)smarts.size());
        SmilesLoader loader(scanner);
        loader.loadMolecule(exact_query);
        exact_query.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
    }
    catch (Exception&)
    {
        return 0;
    }
    tautomerSearch(exact_query, target, false);
    return 0;
}
