// Reads arbitrary bytes as a molecule and as a SMARTS query and fingerprints
// what loads: the molecule as an index record (every part, the tautomer part
// on its superstructure, also with the chemical similarity part) and the
// query with the substructure and tautomer query switches; the raw text also
// goes to the type-name parser. An input may be refused with a toolkit
// error; a crash, a sanitizer report, another exception type or a hang is a
// fault. A time limit per fingerprint stops the pathological graphs whose
// fragments grow beyond any useful count, as an index build would.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "descriptors/molecule_fingerprint.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

MoleculeFingerprintParameters parameters(bool chemical)
{
    MoleculeFingerprintParameters p;
    p.extraPart = true;
    p.chemicalSimilarity = chemical;
    p.ordinaryWords = 25;
    p.anyWords = 15;
    p.tautomerWords = 10;
    p.similarityWords = 8;
    return p;
}

enum Switches
{
    RECORD,
    SUBSTRUCTURE_QUERY,
    TAUTOMER_QUERY
};

void fingerprint(BaseMolecule& mol, const MoleculeFingerprintParameters& p, Switches switches)
{
    TimeoutCancellationHandler timeout(2000);
    try
    {
        MoleculeFingerprintBuilder builder(mol, p);
        builder.cancellation = &timeout;
        if (switches == SUBSTRUCTURE_QUERY)
        {
            builder.query = true;
            builder.skipSimilarity = true;
            builder.skipTautomer = true;
        }
        else if (switches == TAUTOMER_QUERY)
            builder.parseFingerprintType("sub-tau", true);
        builder.process();
        builder.countBits_Sim();
    }
    catch (Exception&)
    {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 16))
        return 0;

    std::string text(reinterpret_cast<const char*>(data), size);
    Molecule mol;
    MoleculeFingerprintBuilder names(mol, parameters(false));
    try
    {
        names.parseFingerprintType(text.c_str(), (size & 1) != 0);
    }
    catch (Exception&)
    {
    }

    BufferScanner scanner(data, (int)size);
    bool loaded = true;
    try
    {
        SmilesLoader loader(scanner);
        loader.loadMolecule(mol);
    }
    catch (Exception&)
    {
        loaded = false;
    }
    if (loaded)
    {
        // As a record is prepared: hydrogens of aromatic atoms, then
        // aromatization; either may refuse the molecule.
        try
        {
            mol.restoreAromaticHydrogens(false);
            mol.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
        }
        catch (Exception&)
        {
        }
        fingerprint(mol, parameters(false), RECORD);
        fingerprint(mol, parameters(true), RECORD);
    }

    scanner.seek(0, SEEK_SET);
    QueryMolecule query;
    loaded = true;
    try
    {
        SmilesLoader loader(scanner);
        loader.loadSMARTS(query);
        query.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
    }
    catch (Exception&)
    {
        loaded = false;
    }
    if (loaded)
    {
        fingerprint(query, parameters(false), SUBSTRUCTURE_QUERY);
        fingerprint(query, parameters(false), TAUTOMER_QUERY);
    }
    return 0;
}
