// Fuzz target of the core's configuration: the text before the first zero
// byte is read line by line as key names and tautomer conditions, the bytes
// after it are set as the compression dictionary, and fixed compact records
// are then decoded against that dictionary.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/cmf_loader.h"
#include "formats/cmf_saver.h"
#include "formats/smiles_loader.h"
#include "io/lzw_dict.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "search_core/vorzo_core.h"
#include "search_core/vorzo_core_c.h"

using namespace tarvic;

namespace
{
// Records coded against one dictionary trained on a few molecules.
const std::vector<std::string>& fixedRecords()
{
    // Built on the first call and kept for the process. The coding dictionary is local to the
    // lambda, so only the coded bytes outlive it.
    static std::vector<std::string> records = [] {
        std::vector<std::string> out;
        LzwDict dict;
        for (const char* smiles : {"c1ccccc1O", "CC(=O)N[C@@H](C)C(=O)O", "C1CC1Cl"})
        {
            Molecule mol;
            BufferScanner scanner(smiles);
            SmilesLoader(scanner).loadMolecule(mol);
            Array<char> bytes;
            ArrayOutput output(bytes);
            CmfSaver(dict, output).saveMolecule(mol);
            // Copied with an explicit length, since the coded bytes may contain zeros.
            out.emplace_back(bytes.ptr(), bytes.size());
        }
        return out;
    }();
    return records;
}

void runLines(const std::string& text)
{
    size_t start = 0;
    int n = 0;
    // With <=, an empty text still runs once with an empty line, and "a\n" gives two passes: "a",
    // then an empty line.
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        int value = 0;
        // The value follows the line's length and can be negative: an empty line sets -3, a
        // three-character one 0.
        vorzoSetConfigInt(line.c_str(), (int)line.size() - 3);
        vorzoGetConfigInt(line.c_str(), &value);
        // Rule numbers stay within 0 to 32, so the 34th line reuses number 0. One line serves as
        // both conditions.
        vorzoAddTautomerRule(n % 33, line.c_str(), line.c_str());
        n++;
        start = end + 1;
    }
    vorzoIndexBegin();
    vorzoIndexEnd();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static vorzo_session_id session = vorzoAllocateSessionID();
    const std::vector<std::string>& records = fixedRecords();
    // Each input swaps the previous session for a new one; the static keeps the id for the next
    // input to release.
    vorzoReleaseSessionID(session);
    session = vorzoAllocateSessionID();
    vorzoSetSessionID(session);
    vorzoSetContext(0);
    vorzoClearTautomerRules();

    const char* bytes = reinterpret_cast<const char*>(data);
    size_t zero = 0;
    while (zero < size && bytes[zero] != 0)
        zero++;
    runLines(std::string(bytes, zero));
    // Without a zero byte there is no dictionary part, and the input ends here.
    if (zero == size)
        return 0;

    const char* dict_bytes = bytes + zero + 1;
    // The separator is left out: for 6 bytes with the zero at index 2, the dictionary takes the
    // last 3. A zero in last place gives size 0.
    int dict_size = (int)(size - zero - 1);
    if (vorzoSetConfigBin("cmf-dict", dict_bytes, dict_size) != 1)
        return 0;
    const char* saved = nullptr;
    int saved_size = 0;
    vorzoGetConfigBin("cmf-dict", &saved, &saved_size);

    vorzo_core::VorzoContext& context = vorzo_core::VorzoCore::getInstance().context();
    for (const std::string& record : records)
    {
        // The try sits inside the loop so that a record that fails to decode does not keep the
        // later ones from being tried.
        try
        {
            BufferScanner scanner(record.data(), (int)record.size());
            Molecule mol;
            // This dictionary comes from the input, not from the coding of the records, so
            // decoding may well throw.
            CmfLoader(context.cmf_dict, scanner).loadMolecule(mol);
        }
        catch (Exception&)
        {
        }
    }
    return 0;
}
