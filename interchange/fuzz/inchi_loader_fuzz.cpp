// Feeds arbitrary text to the InChI reader ("InChI=1S/" put in front unless
// the input starts with "InChI="), the InChIKey and the hydrogen-layer
// parser, and saves back what loads. A text may be refused with the
// reader's error; anything else (a crash, a sanitizer report, a hang) is a
// fault, and a fault inside the library is a hole in the check in front of
// it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/array.h"
#include "base/exception.h"
#include "interchange/inchi_code_parser.h"
#include "interchange/inchi_wrapper.h"
#include "molecule/molecule.h"

using namespace tarvic;

// The InChI library itself leaks a small block when it reads some isotopic
// texts ("InChI=1S/CH4/i1D"); what it allocates is freed by its own free
// functions, which the wrapper always calls. The leak checker is told to
// pass over allocations made inside the library.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libinchi.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    Array<char> text;
    if (size < 6 || memcmp(data, "InChI=", 6) != 0)
        text.readString("InChI=1S/", false);
    text.concat((const char*)data, (int)size);
    text.push(0);
    // The readers take zero-terminated text: it ends at the first zero.
    const char* inchi = text.ptr();

    Molecule mol;
    InchiWrapper wrapper;
    bool loaded = false;
    try
    {
        wrapper.loadMoleculeFromInchi(inchi, mol);
        loaded = true;
    }
    catch (Exception&)
    {
    }
    if (loaded)
    {
        try
        {
            Array<char> saved;
            wrapper.saveMoleculeIntoInchi(mol, saved);
        }
        catch (Exception&)
        {
        }
    }

    try
    {
        Array<char> key;
        InchiWrapper::InChIKey(inchi, key);
    }
    catch (Exception&)
    {
    }

    try
    {
        InChICodeParser parser(inchi);
        for (int i = parser.mobileHydrogenPositionBegin(); i != parser.mobileHydrogenPositionEnd();
             i = parser.mobileHydrogenPositionNext(i))
            parser.getHydrogen(i);
    }
    catch (Exception&)
    {
    }
    return 0;
}
