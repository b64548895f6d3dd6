// Reads each input as a molfile (V3000 template blocks included), expands
// its template atoms into the full structure and converts the result back
// to template form with the templates the input carried, all under one
// 1 s cancellation. A toolkit error (a refused file or template,
// the timeout) is allowed; a crash, a sanitizer report, another exception
// type or a hang is a fault.
#include <cstddef>
#include <cstdint>

#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "base/obj_array.h"
#include "formats/molfile_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "monomers/molecule_scsr.h"

using namespace tarvic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AutoCancellationHandler timeout(new TimeoutCancellationHandler(1000));

    Molecule mol;
    try
    {
        BufferScanner scanner((const char*)data, (int)size);
        MolfileLoader loader(scanner);
        loader.loadMolecule(mol);
    }
    catch (Exception&)
    {
        return 0;
    }

    // The expansion clears the molecule's templates; the caller's copy goes
    // into the conversion back.
    ObjArray<TGroup> templates;
    for (int i = mol.tgroups.begin(); i != mol.tgroups.end(); i = mol.tgroups.next(i))
    {
        TGroup& tgroup = mol.tgroups.getTGroup(i);
        if (tgroup.fragment.get() != nullptr)
            templates.push().copy(tgroup);
    }

    try
    {
        transformSCSRtoFullCTAB(mol);
    }
    catch (Exception&)
    {
    }

    try
    {
        transformFullCTABtoSCSR(mol, templates);
    }
    catch (Exception&)
    {
    }
    return 0;
}
