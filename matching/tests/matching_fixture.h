// Shared fixtures of the matcher tests: molecules and queries read from
// SMILES and SMARTS, aromatized as the search core prepares them, and the
// message of an error.
#pragma once

#include <string>

#include "base/exception.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "molecule/query_molecule.h"

namespace tarvic
{
namespace matching_test
{

inline void loadMolecule(const std::string& smiles, Molecule& mol, bool aromatize = true)
{
    BufferScanner scanner(smiles.c_str(), (int)smiles.size());
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
    if (aromatize)
        mol.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
}

// A SMARTS text, aromatized as queries are before a search.
inline void loadSmarts(const std::string& smarts, QueryMolecule& query)
{
    BufferScanner scanner(smarts.c_str(), (int)smarts.size());
    SmilesLoader loader(scanner);
    loader.loadSMARTS(query);
    query.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
}

// A SMILES text read as a query molecule (explicit hydrogens stay atoms).
inline void loadQuery(const std::string& smiles, QueryMolecule& query)
{
    BufferScanner scanner(smiles.c_str(), (int)smiles.size());
    SmilesLoader loader(scanner);
    loader.loadQueryMolecule(query);
    query.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
}

// The message of the toolkit error the call raises, or "no error".
template <typename Call>
std::string errorOf(Call call)
{
    try
    {
        call();
    }
    catch (Exception& e)
    {
        return e.message();
    }
    return "no error";
}

} // namespace matching_test
} // namespace tarvic
