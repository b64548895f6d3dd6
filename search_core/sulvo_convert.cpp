// Molecule conversion and check functions of the core's C interface: one
// molecule of any notation to SMILES, canonical SMILES, molfile, Zcm,
// CML, a fingerprint, InChI, its standardized molfile, and the consistency
// check.
#include "search_core/sulvo_convert_c.h"

#include "base/profiling.h"
#include "base/reusable_variables_pool.h"
#include "descriptors/molecule_fingerprint.h"
#include "descriptors/molecule_standardizer.h"
#include "descriptors/standardize_options.h"
#include "formats/canonical_smiles_saver.h"
#include "formats/molfile_saver.h"
#include "formats/smiles_saver.h"
#include "formats/zcm_saver.h"
#include "interchange/cml_saver.h"
#include "interchange/inchi_wrapper.h"
#include "interchange/molecule_auto_loader.h"
#include "io/output.h"
#include "layout/molfile_layout.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "search_core/convert_common.h"
#include "search_core/sulvo_core.h"
#include "search_core/sulvo_structure_errors.h"

using namespace tarvic;
using vorzo_core::CallTimeLimit;
using vorzo_core::VorzoContext;
using vorzo_core::VorzoCore;
using vorzo_core::VorzoError;
using vorzo_core::vorzoFrame;

namespace
{

// The caller's bytes, read by the format-detecting loader under the
// context's settings into the cleared molecule.
void loadMolecule(VorzoCore& self, const char* data, int length, Molecule& mol)
{
    if (length > 0 && data == nullptr)
        throw VorzoError("structure data is null");
    mol.clear();
    BufferScanner scanner(length > 0 ? data : "", length > 0 ? length : 0);
    MoleculeAutoLoader loader(scanner);
    self.context().setLoaderSettings(loader);
    loader.loadMolecule(mol);
}

const char* zeroTerminated(Array<char>& buffer)
{
    buffer.push(0);
    return buffer.ptr();
}

} // namespace

extern "C" const char* sulvoSMILES(const char* data, int length, int canonical)
{
    return vorzoFrame<const char*>(nullptr, [=](VorzoCore& self) {
        profilingTimerStart(smiles_timer, "smiles");
        CallTimeLimit limit(self);
        vorzo_core::_sulvoCheckPseudoAndCBDM(self);
        POOLED_LOCAL(Molecule, mol);
        loadMolecule(self, data, length, mol);

        ArrayOutput output(self.buffer);
        if (canonical != 0)
        {
            // The model alone decides the aromatic rings, whatever bonds the
            // text was written with: one structure, one canonical text.
            MoleculeAromatizer::aromatizeBondsFromKekule(mol, AromaticityOptions(AromaticityOptions::PLAIN));
            CanonicalSmilesSaver(output).saveMolecule(mol);
        }
        else
            SmilesSaver(output).saveMolecule(mol);
        output.writeChar(0);
        return (const char*)self.buffer.ptr();
    });
}

extern "C" const char* sulvoMolfile(const char* data, int length)
{
    return vorzoFrame<const char*>(nullptr, [=](VorzoCore& self) {
        CallTimeLimit limit(self);
        vorzo_core::_sulvoCheckPseudoAndCBDM(self);
        POOLED_LOCAL(Molecule, mol);
        loadMolecule(self, data, length, mol);
        // A molfile carries stereo only through the drawing.
        MolfileLayout::drawStereo(mol);

        ArrayOutput output(self.buffer);
        MolfileSaver(output).saveMolecule(mol);
        return zeroTerminated(self.buffer);
    });
}

extern "C" const char* sulvoCML(const char* data, int length)
{
    return vorzoFrame<const char*>(nullptr, [=](VorzoCore& self) {
        CallTimeLimit limit(self);
        vorzo_core::_sulvoCheckPseudoAndCBDM(self);
        POOLED_LOCAL(Molecule, mol);
        loadMolecule(self, data, length, mol);

        ArrayOutput output(self.buffer);
        CmlSaver(output).saveMolecule(mol);
        return zeroTerminated(self.buffer);
    });
}

extern "C" const char* sulvoZCM(const char* data, int length, int with_xyz, int* result_length)
{
    return vorzoFrame<const char*>(nullptr, [=](VorzoCore& self) {
        CallTimeLimit limit(self);
        vorzo_core::_sulvoCheckPseudoAndCBDM(self);
        POOLED_LOCAL(Molecule, mol);
        loadMolecule(self, data, length, mol);
        if (with_xyz != 0 && !mol.has_xyz)
            throw VorzoError("molecule has no XYZ");

        ArrayOutput output(self.buffer);
        ZcmSaver saver(output);
        saver.save_xyz = with_xyz != 0;
        saver.saveMolecule(mol);
        if (result_length != nullptr)
            *result_length = self.buffer.size();
        return (const char*)self.buffer.ptr();
    });
}

extern "C" const char* sulvoFingerprint(const char* data, int length, const char* type, int* result_length)
{
    return vorzoFrame<const char*>(nullptr, [=](VorzoCore& self) {
        CallTimeLimit limit(self);
        vorzo_core::_sulvoCheckPseudoAndCBDM(self);
        VorzoContext& context = self.context();
        if (!context.fp_parameters_ready)
            throw VorzoError("Fingerprint settings not ready");
        vorzo_core::checkFingerprintLayout(context.fp_parameters);
        POOLED_LOCAL(Molecule, mol);
        loadMolecule(self, data, length, mol);

        MoleculeFingerprintBuilder builder(mol, context.fp_parameters);
        builder.cancellation = getCancellationHandler();
        builder.parseFingerprintType(type, false);
        builder.process();
        int size = context.fp_parameters.fingerprintSize();
        self.buffer.copy((const char*)builder.get(), size);
        if (result_length != nullptr)
            *result_length = size;
        return (const char*)self.buffer.ptr();
    });
}

extern "C" const char* sulvoInChI(const char* data, int length, const char* options, int* result_length)
{
    return vorzoFrame<const char*>(nullptr, [=](VorzoCore& self) {
        CallTimeLimit limit(self);
        vorzo_core::_sulvoCheckPseudoAndCBDM(self);
        POOLED_LOCAL(Molecule, mol);
        loadMolecule(self, data, length, mol);

        InchiWrapper inchi;
        inchi.setOptions(options != nullptr ? options : "");
        inchi.saveMoleculeIntoInchi(mol, self.buffer);
        if (result_length != nullptr)
            *result_length = self.buffer.size();
        return (const char*)self.buffer.ptr();
    });
}

extern "C" const char* sulvoInChIKey(const char* inchi)
{
    return vorzoFrame<const char*>(nullptr, [=](VorzoCore& self) {
        CallTimeLimit limit(self);
        InchiWrapper::InChIKey(inchi != nullptr ? inchi : "", self.buffer);
        return (const char*)self.buffer.ptr();
    });
}

extern "C" const char* sulvoStandardize(const char* data, int length, const char* options)
{
    return vorzoFrame<const char*>(nullptr, [=](VorzoCore& self) {
        CallTimeLimit limit(self);
        POOLED_LOCAL(Molecule, mol);
        loadMolecule(self, data, length, mol);

        StandardizeOptions standardize_options;
        standardize_options.parseFromString(options);
        MoleculeStandardizer::standardize(mol, standardize_options);
        MolfileLayout::drawStereo(mol);
        ArrayOutput output(self.buffer);
        MolfileSaver(output).saveMolecule(mol);
        return zeroTerminated(self.buffer);
    });
}

extern "C" const char* sulvoCheckMolecule(const char* data, int length)
{
    return vorzoFrame<const char*>(nullptr, [=](VorzoCore& self) {
        CallTimeLimit limit(self);
        vorzo_core::_sulvoCheckPseudoAndCBDM(self);
        return vorzo_core::runCheck(self, vorzo_core::isMoleculeStructureError, [&self, data, length]() {
            POOLED_LOCAL(Molecule, mol);
            loadMolecule(self, data, length, mol);
            Molecule::checkForConsistency(mol);
        });
    });
}
