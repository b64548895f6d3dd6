// The gross formula and mass calls of the core's C interface.
#include "base/reusable_variables_pool.h"
#include "descriptors/molecule_gross_formula.h"
#include "descriptors/molecule_mass.h"
#include "interchange/molecule_auto_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "search_core/convert_common.h"
#include "search_core/sulvo_convert_c.h"
#include "search_core/sulvo_core.h"
#include "search_core/sulvo_index.h"
#include "search_core/sulvo_structure_errors.h"
#include "search_core/sulvo_words.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;
using namespace vorzo_core;

namespace
{

// The caller's bytes under the context's loader settings; skip_3d is the
// one option a mass adds to them. A checked molecule (a match's target)
// also passes the check the index runs before it stores a structure, so that a match by rows and a scan of the index leave out the
// same structures.
void loadMolecule(VorzoCore& self, const char* data, int length, Molecule& mol, bool skip_3d, bool checked)
{
    if (length < 0 || (length > 0 && data == nullptr))
        throw VorzoError("bad structure data of %d bytes", length);
    mol.clear();
    BufferScanner scanner(length > 0 ? data : "", length);
    MoleculeAutoLoader loader(scanner);
    self.context().setLoaderSettings(loader);
    loader.skip_3d_chirality = skip_3d;
    loader.loadMolecule(mol);
    if (checked)
        SulvoIndex::checkStructure(self.context(), mol);
}

double massOf(VorzoCore& self, const char* data, int length, const char* type, bool checked)
{
    // Hydrogen restoration under the weight can take exponential time.
    return withCallTimeLimit(self, [&]() -> double {
        _sulvoCheckPseudoAndCBDM(self);
        POOLED_LOCAL(Molecule, mol);
        loadMolecule(self, data, length, mol, true, checked);

        MoleculeMass mass;
        mass.elementMassOverrides = &self.context().relative_atomic_mass_map;
        if (type == nullptr || type[0] == 0 || sameWord(type, "MOLECULAR-WEIGHT"))
            return mass.molecularWeight(mol);
        if (sameWord(type, "MOST-ABUNDANT-MASS"))
            return mass.mostAbundantMass(mol);
        if (sameWord(type, "MONOISOTOPIC-MASS"))
            return mass.monoisotopicMass(mol);
        VorzoError error("unknown mass specifier: %s", type);
        markErrorKind(error, VORZO_ERROR_OPTION);
        throw error;
    });
}

// The gross formula text of the molecule, in the session's buffer.
const char* grossOf(VorzoCore& self, const char* data, int length, bool checked)
{
    return withCallTimeLimit(self, [&]() -> const char* {
        _sulvoCheckPseudoAndCBDM(self);
        POOLED_LOCAL(Molecule, mol);
        POOLED_LOCAL(Array<int>, counts);
        loadMolecule(self, data, length, mol, false, checked);
        MoleculeGrossFormula::collect(mol, counts);
        MoleculeGrossFormula::toString(counts, self.buffer, false);
        return (const char*)self.buffer.ptr();
    });
}

} // namespace

extern "C" const char* sulvoGross(const char* data, int length)
{
    return vorzoFrame<const char*>(nullptr, [=](VorzoCore& self) { return grossOf(self, data, length, false); });
}

extern "C" int sulvoTargetGross(const char* data, int length, const char** formula)
{
    return vorzoFrame(-1, [=](VorzoCore& self) {
        if (formula == nullptr)
            throw VorzoError("formula result is null");
        *formula = nullptr;
        return withWarnedRejection(self, 0, [&]() {
            *formula = grossOf(self, data, length, true);
            return 1;
        });
    });
}

extern "C" int sulvoMass(const char* data, int length, const char* type, float* mass)
{
    return vorzoFrame(-1, [=](VorzoCore& self) {
        return withWarnedRejection(self, 0, [&]() {
            *mass = (float)massOf(self, data, length, type, true);
            return 1;
        });
    });
}

extern "C" int sulvoMassD(const char* data, int length, const char* type, double* mass)
{
    return vorzoFrame(-1, [=](VorzoCore& self) {
        *mass = massOf(self, data, length, type, false);
        return 1;
    });
}
