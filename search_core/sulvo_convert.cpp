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
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "search_core/convert_common.h"
#include "search_core/match_aromatization.h"
#include "search_core/sulvo_core.h"
#include "search_core/sulvo_structure_errors.h"
#include "search_core/sulvo_words.h"

using namespace tarvic;
using vorzo_core::VorzoCore;
using vorzo_core::vorzoFrame;

namespace
{

// What the molecule calls supply to the shared conversion steps.
struct MoleculeSide
{
    using Structure = Molecule;
    using ZSaver = ZcmSaver;
    using FingerprintBuilder = MoleculeFingerprintBuilder;
    static constexpr const char* no_xyz = "molecule has no XYZ";

    // Run before a structure is loaded: the loader settings applied in load come from the selected
    // context, whose two loader flags must have values by then.
    static void checkSettings(VorzoCore& self)
    {
        vorzo_core::_sulvoCheckPseudoAndCBDM(self);
    }

    static void load(VorzoCore& self, Scanner& scanner, Molecule& mol)
    {
        // The loader detects the notation from the scanner's data. The context's settings have to
        // be on it before loadMolecule, since they govern how that call reads the text.
        MoleculeAutoLoader loader(scanner);
        self.context().setLoaderSettings(loader);
        loader.loadMolecule(mol);
    }

    template <typename Saver> static void save(Saver& saver, Molecule& mol)
    {
        saver.saveMolecule(mol);
    }

    static bool hasXyz(const Molecule& mol)
    {
        return mol.has_xyz;
    }

    static int fingerprintSize(const MoleculeFingerprintParameters& parameters)
    {
        return parameters.fingerprintSize();
    }

    static void prepareForSearch(Molecule& mol)
    {
        // Gives the molecule the same aromatization that matching uses, so that what is derived
        // from it afterwards agrees with the search side.
        vorzo_core::aromatizeForMatching(mol);
    }
};

using Steps = vorzo_core::ConversionSteps<MoleculeSide>;

// The words of an InChI option text, separated by blanks, are options only
// when written "-Name" or "/Name": the library passes over any other word
// without a word of its own, and the InChI would not be the one asked for.
void checkInchiOptions(const char* text)
{
    // Walks the text once, alternating between a run of blanks and a word. For "-SNon FixedH" the
    // first word passes and the second raises, because it starts with 'F'. An empty text ends the
    // loop at once and is accepted.
    const char* p = text;
    while (*p != 0)
    {
        while (vorzo_core::isAsciiBlank(*p))
            p++;
        const char* word = p;
        while (*p != 0 && !vorzo_core::isAsciiBlank(*p))
            p++;
        // After trailing blanks p stops at the terminator with p equal to word. That empty word is
        // no option, and the length test keeps it from being refused.
        if (p > word && *word != '-' && *word != '/')
        {
            // The word is not zero-terminated inside the text, so its length goes along as the
            // precision: for "FixedH /SNon" it is 6, and only FixedH is quoted.
            vorzo_core::VorzoError error("InChI option \"%.*s\" does not begin with '-' or '/'", (int)(p - word), word);
            vorzo_core::markErrorKind(error, VORZO_ERROR_OPTION);
            throw error;
        }
    }
}

} // namespace

extern "C" const char* sulvoSMILES(const char* data, int length, int canonical)
{
    // The frame returns null when the call fails. The time limit is set up inside it and spans
    // either branch, so loading and writing count against the same limit.
    return vorzoFrame<const char*>(nullptr, [=](VorzoCore& self) {
        profilingTimerStart(smiles_timer, "smiles");
        return vorzo_core::withCallTimeLimit(self, [&] {
            if (canonical != 0)
                return Steps::convert<CanonicalSmilesSaver>(self, data, length, [](Molecule& mol) {
                    // The model alone decides the aromatic rings, whatever
                    // bonds the text was written with: one structure, one
                    // canonical text.
                    CanonicalSmilesSaver::refuseUnreadableAromaticBonds(mol);
                    // Runs after the refusal above, so bonds that cannot be read as aromatic raise
                    // an error before the model is applied to the Kekule form.
                    MoleculeAromatizer::aromatizeBondsFromKekule(mol, AromaticityOptions(AromaticityOptions::PLAIN));
                });
            // The plain form needs no step between loading and writing, hence the empty function:
            // the bonds are not aromatized here.
            return Steps::convert<SmilesSaver>(self, data, length, [](Molecule&) {});
        });
    });
}

extern "C" const char* sulvoMolfile(const char* data, int length)
{
    return Steps::drawnFileCall<MolfileSaver>(data, length);
}

extern "C" const char* sulvoCML(const char* data, int length)
{
    return Steps::convertCall<CmlSaver>(data, length);
}

extern "C" const char* sulvoZCM(const char* data, int length, int with_xyz, int* result_length)
{
    return Steps::compactCall(data, length, with_xyz, result_length);
}

extern "C" const char* sulvoFingerprint(const char* data, int length, const char* type, int* result_length)
{
    return Steps::fingerprintCall(data, length, type, result_length);
}

extern "C" const char* sulvoInChI(const char* data, int length, const char* options, int* result_length)
{
    return vorzo_core::limitedCall([=](VorzoCore& self) {
        vorzo_core::_sulvoCheckPseudoAndCBDM(self);
        POOLED_LOCAL(Molecule, mol);
        // Loading comes before the option text is looked at, so when both the molecule and the
        // options are bad, the molecule's error is the one reported.
        Steps::load(self, data, length, mol);

        InchiWrapper inchi;
        const char* text = options != nullptr ? options : "";
        // Must precede setOptions, which would let a word without its prefix through silently.
        checkInchiOptions(text);
        inchi.setOptions(text);
        try
        {
            inchi.saveMoleculeIntoInchi(mol, self.buffer);
        }
        catch (InchiWrapper::UnknownOptionError& e)
        {
            // The library's refusal of an option is the caller's option
            // text, not the molecule.
            vorzo_core::markErrorKind(e, VORZO_ERROR_OPTION);
            // Rethrows the caught object itself, with its type and the kind just marked on it; the
            // catch is by reference so that the mark is not lost on a copy.
            throw;
        }
        // The length is optional, and is written only after the InChI has been made; a failed call
        // leaves the caller's variable untouched.
        if (result_length != nullptr)
            *result_length = self.buffer.size();
        return (const char*)self.buffer.ptr();
    });
}

extern "C" const char* sulvoInChIKey(const char* inchi)
{
    return vorzo_core::limitedCall([=](VorzoCore& self) {
        // A null text is passed on as an empty one, so the wrapper never receives a null pointer.
        InchiWrapper::InChIKey(inchi != nullptr ? inchi : "", self.buffer);
        return (const char*)self.buffer.ptr();
    });
}

extern "C" const char* sulvoStandardize(const char* data, int length, const char* options)
{
    return vorzo_core::limitedCall([=](VorzoCore& self) {
        POOLED_LOCAL(Molecule, mol);
        Steps::load(self, data, length, mol);

        StandardizeOptions standardize_options;
        standardize_options.parseFromString(options);
        MoleculeStandardizer::standardize(mol, standardize_options);
        return Steps::writeDrawn<MolfileSaver>(self, mol);
    });
}

extern "C" const char* sulvoCheckMolecule(const char* data, int length)
{
    return vorzo_core::limitedCall([=](VorzoCore& self) {
        // Stays outside runCheck so that missing loader flags fail the call itself, instead of
        // being returned as a verdict on the molecule.
        vorzo_core::_sulvoCheckPseudoAndCBDM(self);
        // The predicate tells a structure error, whose message is the verdict as it stands, from
        // other failures, which are marked as internal. Loading is part of the checked step, so a
        // molecule that cannot be read also yields a reason.
        return vorzo_core::runCheck(self, vorzo_core::isMoleculeStructureError, [&self, data, length]() {
            POOLED_LOCAL(Molecule, mol);
            Steps::load(self, data, length, mol);
            Molecule::checkForConsistency(mol);
        });
    });
}
