// Reads the first line of the input as a molecule SMILES and enumerates its
// tautomers by both methods, constructing the molecule at every valid
// position as built and aromatized; reads the second line as a SMARTS query
// and searches it over the tautomers of the molecule by both methods, all
// under a 1 s timeout. A toolkit error (a refused text, the InChI
// computation, the timeout) is allowed; a crash, a sanitizer report,
// another exception type, a hang or a large allocation is a fault.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"
#include "reaction_matching/molecule_tautomer_enumerator.h"
#include "reaction_matching/molecule_tautomer_substructure_matcher.h"

using namespace tarvic;

namespace
{

bool loadMolecule(const std::string& text, Molecule& mol)
{
    try
    {
        BufferScanner scanner(text.c_str(), (int)text.size());
        SmilesLoader loader(scanner);
        loader.loadMolecule(mol);
        return true;
    }
    catch (Exception&)
    {
        return false;
    }
}

bool loadQuery(const std::string& text, QueryMolecule& query)
{
    try
    {
        BufferScanner scanner(text.c_str(), (int)text.size());
        SmilesLoader loader(scanner);
        loader.loadSMARTS(query);
        return true;
    }
    catch (Exception&)
    {
        return false;
    }
}

void enumerate(Molecule& mol, TautomerMethod method)
{
    try
    {
        TautomerEnumerator tautomers(mol, method);
        Molecule form;
        for (int n = tautomers.beginNotAromatized(); tautomers.isValid(n); n = tautomers.next(n))
            tautomers.constructMolecule(form, n);
        for (int n = tautomers.beginAromatized(); tautomers.isValid(n); n = tautomers.next(n))
            tautomers.constructMolecule(form, n);
    }
    catch (Exception&)
    {
    }
}

void search(Molecule& mol, QueryMolecule& query, TautomerMethod method)
{
    try
    {
        MoleculeTautomerSubstructureMatcher matcher(mol, method);
        matcher.store_embeddings = true;
        matcher.setQuery(query);
        int found = 0;
        for (bool more = matcher.find(); more && found < 100; more = matcher.findNext())
            found++;
    }
    catch (Exception&)
    {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* first_end = (const uint8_t*)memchr(data, '\n', size);
    size_t first_size = first_end == nullptr ? size : (size_t)(first_end - data);
    std::string molecule_text((const char*)data, first_size);
    std::string query_text;
    if (first_end != nullptr)
    {
        const uint8_t* rest = first_end + 1;
        const uint8_t* second_end = (const uint8_t*)memchr(rest, '\n', size - (rest - data));
        query_text.assign((const char*)rest, second_end == nullptr ? size - (rest - data) : second_end - rest);
    }

    AutoCancellationHandler timeout(new TimeoutCancellationHandler(1000));
    Molecule mol;
    if (!loadMolecule(molecule_text, mol))
        return 0;
    enumerate(mol, INCHI);
    enumerate(mol, RSMARTS);

    QueryMolecule query;
    if (!query_text.empty() && loadQuery(query_text, query))
    {
        search(mol, query, INCHI);
        search(mol, query, RSMARTS);
    }
    return 0;
}
