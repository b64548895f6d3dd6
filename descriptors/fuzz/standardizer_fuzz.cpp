// The standardizer on outside input, as the SQL conversion hands it over: the
// input's first line is the option text, the rest a SMILES loaded as a
// molecule and as a query, each standardized with those options. A toolkit
// error is an allowed outcome; a crash, a sanitizer report, a leak, another
// exception type or a hang is a fault. A time limit per standardization
// stops the symmetry searches of pathological graphs, as the conversion's
// own timeout would.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "descriptors/molecule_standardizer.h"
#include "descriptors/standardize_options.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

template <typename M>
void standardize(M& mol, const StandardizeOptions& options)
{
    AutoCancellationHandler timeout(new TimeoutCancellationHandler(2000));
    try
    {
        MoleculeStandardizer::standardize(mol, options);
    }
    catch (Exception&)
    {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t line_end = input.find('\n');
    std::string option_text = input.substr(0, line_end);
    std::string smiles = line_end == std::string::npos ? std::string() : input.substr(line_end + 1);

    // The option text is zero-terminated where it holds a zero byte.
    StandardizeOptions options;
    try
    {
        options.parseFromString(option_text.c_str());
    }
    catch (Exception&)
    {
        return 0;
    }

    {
        Molecule mol;
        BufferScanner scanner(smiles.c_str(), (int)smiles.size());
        SmilesLoader loader(scanner);
        bool loaded = true;
        try
        {
            loader.loadMolecule(mol);
        }
        catch (Exception&)
        {
            loaded = false;
        }
        if (loaded)
            standardize(mol, options);
    }
    {
        QueryMolecule query;
        BufferScanner scanner(smiles.c_str(), (int)smiles.size());
        SmilesLoader loader(scanner);
        bool loaded = true;
        try
        {
            loader.loadQueryMolecule(query);
        }
        catch (Exception&)
        {
            loaded = false;
        }
        if (loaded)
            standardize(query, options);
    }
    return 0;
}
