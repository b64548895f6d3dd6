// Test helpers of the conversion calls: a session configured as the
// database layer configures its context by default, and C results as
// strings.
#pragma once

#include <string>
#include <vector>

#include "formats/smiles_saver.h"
#include "io/output.h"
#include "molecule/molecule.h"

#include "search_core/tests/core_session.h"
#include "search_core/tests/default_settings.h"
#include "search_core/vorzo_core_c.h"

struct ConfiguredSession : ScopedCoreSession
{
    ConfiguredSession()
    {
        setDatabaseDefaults();
    }
};

// Counts the calls of the session's error handler while it lives.
struct HandlerCalls
{
    HandlerCalls()
    {
        vorzoSetErrorHandler(&count, this);
    }
    ~HandlerCalls()
    {
        vorzoSetErrorHandler(nullptr, nullptr);
    }
    HandlerCalls(const HandlerCalls&) = delete;
    HandlerCalls& operator=(const HandlerCalls&) = delete;

    static void count(const char*, void* context)
    {
        static_cast<HandlerCalls*>(context)->calls++;
    }

    int calls = 0;
};

inline std::string text(const char* result)
{
    return result == nullptr ? std::string("<null>") : std::string(result);
}

inline std::string bytes(const char* result, int length)
{
    return result == nullptr ? std::string("<null>") : std::string(result, length);
}

// Fused five-membered rings in a strip, an aromatic nitrogen of unknown
// hydrogens in each: restoring their hydrogens enumerates exponentially many
// Kekule forms.
inline std::string fiveRingStrip(int rings)
{
    const int aromatic = 4;
    tarvic::Molecule mol;
    std::vector<int> a, b;
    for (int j = 0; j <= rings; j++)
    {
        a.push_back(mol.addAtom(6));
        b.push_back(mol.addAtom(6));
        mol.addBond(a[j], b[j], aromatic);
    }
    for (int j = 0; j < rings; j++)
    {
        int n = mol.addAtom(7);
        const std::vector<int>& side = (j % 2 == 0) ? a : b;
        const std::vector<int>& other = (j % 2 == 0) ? b : a;
        mol.addBond(side[j], n, aromatic);
        mol.addBond(n, side[j + 1], aromatic);
        mol.addBond(other[j], other[j + 1], aromatic);
    }
    tarvic::Array<char> out;
    tarvic::ArrayOutput output(out);
    tarvic::SmilesSaver(output).saveMolecule(mol);
    return std::string(out.ptr(), out.size());
}

// Rings of 3 to largest atoms, each once, as one structure: the refinement
// of their canonical numbering cannot tell the rings apart, so that the
// search for it runs for minutes.
inline std::string ringsOfEverySize(int largest)
{
    std::string rings;
    for (int size = 3; size <= largest; size++)
        rings += (rings.empty() ? "C1" : ".C1") + std::string(size - 2, 'C') + "C1";
    return rings;
}
