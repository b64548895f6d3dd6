// The one place that includes the InChI library's header: checks on the
// library's records that the conversion relies on, the limits the library can
// take, the check of InChI texts before the library parses them, and
// inchi_lock, the process-wide lock under which every computing call into the
// library runs (the library keeps global state and is not reentrant).
#pragma once

#include <inchi_api.h>

#include "base/array.h"
#include "base/os_sync.h"

namespace tarvic
{

// The atom record has a fixed number of neighbour slots and a fixed symbol
// field; the conversion fills them by these sizes.
static_assert(MAXVAL == 20, "the InChI atom record must have 20 neighbour slots");
static_assert(ATOM_EL_LEN == 6, "the InChI element symbol field must be 6 bytes");
static_assert(sizeof(((inchi_Atom*)nullptr)->neighbor) / sizeof(AT_NUM) == MAXVAL, "neighbour slots");

class InchiLibrary
{
public:
    // Neighbours one atom record can hold.
    static constexpr int MAX_NEIGHBOURS = MAXVAL;
    // Atom counts and indexes are 16-bit and the library refuses 1024 atoms
    // or more.
    static constexpr int MAX_ATOMS = 1023;
    // Characters of an element symbol, without the terminating zero.
    static constexpr int MAX_SYMBOL_CHARS = ATOM_EL_LEN - 1;

    // inchi_lock.
    static OsLock& lock();
    // True while the calling thread holds inchi_lock through an InchiLocker.
    static bool lockHeld();

    // Checks an InChI text before the library reads it: the library's own
    // reader corrupts its heap on some malformed texts. True when the text
    // keeps to the rules; otherwise false with the broken rule in reason
    // (zero-terminated).
    static bool checkText(const char* text, Array<char>& reason);

    // The computing calls; each must run under an InchiLocker (asserted in
    // debug builds).
    static int getInchi(inchi_Input* input, inchi_Output* output);
    static int getStructFromInchi(inchi_InputINCHI* input, inchi_OutputStruct* output);
    static int getInputFromAuxInfo(char* aux, InchiInpData* data);
    static int getInchiKeyFromInchi(const char* inchi, char* key);
};

// Holds inchi_lock for its scope and marks the calling thread as its holder.
class InchiLocker
{
public:
    InchiLocker();
    ~InchiLocker();
    InchiLocker(const InchiLocker&) = delete;
    InchiLocker& operator=(const InchiLocker&) = delete;

private:
    OsLocker _locker;
};

} // namespace tarvic
