// The smart layout on outside input: each line of the input is read as a
// SMILES and laid out in the smart mode under a one-second limit given to
// the layout graph (and as the session's limit, which the lattice and the
// refinement poll). A reader or layout error is an allowed outcome; a crash,
// a sanitizer report, a leak, another exception type, a hang or a
// coordinate that is not finite is a fault. Structures of more than 200
// atoms are skipped: the lattice's memory grows with the fourth power of
// a ring's size, a known bound of that layout.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "layout/molecule_layout.h"
#include "molecule/molecule.h"

using namespace tarvic;

namespace
{

void layOut(const std::string& line)
{
    Molecule mol;
    try
    {
        BufferScanner scanner(line.c_str(), (int)line.size());
        SmilesLoader loader(scanner);
        loader.loadMolecule(mol);
    }
    catch (Exception&)
    {
        return;
    }
    if (mol.vertexCount() > 200)
        return;

    AutoCancellationHandler session_limit(new TimeoutCancellationHandler(1000));
    TimeoutCancellationHandler limit(1000);
    try
    {
        MoleculeLayout layout(mol, true);
        layout.setCancellationHandler(&limit);
        layout.make();
    }
    catch (Exception&)
    {
        return;
    }
    for (int a = mol.vertexBegin(); a != mol.vertexEnd(); a = mol.vertexNext(a))
    {
        const Vec3f& p = mol.getAtomXyz(a);
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= input.size())
    {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        layOut(input.substr(start, end - start));
        start = end + 1;
    }
    return 0;
}
