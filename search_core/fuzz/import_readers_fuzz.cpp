// Fuzz target of the core's import readers: each input is parsed as a field
// list with every pair looked up, named as a structure text, and written to
// a temporary file that the SMILES-file reader reads line by line with ids.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "search_core/vorzo_core_c.h"

namespace
{
// One file per fuzzing process, rewritten for every input.
const std::string& tempPath()
{
    static std::string path = [] {
        const char* dir = getenv("TMPDIR");
        std::string pattern = std::string(dir != nullptr && *dir != 0 ? dir : "/tmp") + "/import_readers_XXXXXX";
        int fd = mkstemp(&pattern[0]);
        if (fd < 0)
            abort();
        close(fd);
        return pattern;
    }();
    static bool cleanup = [] {
        atexit([] { remove(path.c_str()); });
        return true;
    }();
    (void)cleanup;
    return path;
}

void readSmilesFile(const uint8_t* data, size_t size)
{
    FILE* file = fopen(tempPath().c_str(), "wb");
    if (file == nullptr)
        abort();
    if (size > 0 && fwrite(data, 1, size, file) != size)
        abort();
    fclose(file);

    if (vorzoSMILESImportOpen(tempPath().c_str()) != 1)
        return;
    // Every line is at least one byte of the input, or gzip inflates it.
    for (int lines = 0; lines < 100000 && vorzoSMILESImportEOF() == 0; lines++)
    {
        if (vorzoSMILESImportGetNext() == nullptr)
            break;
        vorzoSMILESImportGetId();
    }
    vorzoSMILESImportClose();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static vorzo_session_id session = vorzoAllocateSessionID();
    vorzoSetSessionID(session);

    std::string text(reinterpret_cast<const char*>(data), size);
    int pairs = vorzoImportParseFieldList(text.c_str());
    for (int i = -1; i <= pairs; i++)
    {
        vorzoImportGetPropertyName(i);
        vorzoImportGetColumnName(i);
        vorzoImportGetPropertyValue(i);
    }
    vorzoGetNameCore(text.data(), (int)text.size());
    readSmilesFile(data, size);
    return 0;
}
