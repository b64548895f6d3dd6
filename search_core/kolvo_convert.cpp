// Reaction conversion and check functions of the core's C interface: one
// reaction of any notation to reaction SMILES, rxnfile, reaction CML, Zcr,
// its fingerprint or its mapped rxnfile, and the consistency check.
#include "search_core/kolvo_convert_c.h"

#include "base/profiling.h"
#include "base/reusable_variables_pool.h"
#include "io/output.h"
#include "io/scanner.h"
#include "layout/molfile_layout.h"
#include "reaction/reaction.h"
#include "reaction/reaction_cml_saver.h"
#include "reaction/reaction_fingerprint.h"
#include "reaction/rsmiles_saver.h"
#include "reaction/rxnfile_saver.h"
#include "reaction/zcr_saver.h"
#include "search_core/convert_common.h"
#include "search_core/kolvo_aam.h"
#include "search_core/kolvo_context.h"
#include "search_core/kolvo_core.h"
#include "search_core/kolvo_reaction_steps.h"
#include "search_core/kolvo_structure_errors.h"

using namespace tarvic;
using vorzo_core::CallTimeLimit;
using vorzo_core::VorzoContext;
using vorzo_core::VorzoCore;
using vorzo_core::VorzoError;
using vorzo_core::vorzoFrame;

namespace
{

// The caller's bytes, read by the format-detecting loader under the
// context's settings into the cleared reaction.
void loadCallerReaction(VorzoCore& self, const char* data, int length, Reaction& rxn)
{
    if (length > 0 && data == nullptr)
        throw VorzoError("structure data is null");
    rxn.clear();
    BufferScanner scanner(length > 0 ? data : "", length > 0 ? length : 0);
    vorzo_core::loadReaction(self.context(), scanner, rxn);
}

const char* zeroTerminated(Array<char>& buffer)
{
    buffer.push(0);
    return buffer.ptr();
}

// Loads the reaction after the settings check, prepares it and writes it
// with the saver into the result buffer, zero-terminated.
template <typename Saver, typename Prepare>
const char* convertReaction(VorzoCore& self, const char* data, int length, Prepare prepare)
{
    vorzo_core::_kolvoCheckPseudoAndCBDM(self);
    POOLED_LOCAL(Reaction, rxn);
    loadCallerReaction(self, data, length, rxn);
    prepare(rxn);
    ArrayOutput output(self.buffer);
    Saver(output).saveReaction(rxn);
    return zeroTerminated(self.buffer);
}

} // namespace

extern "C" const char* kolvoRSMILES(const char* data, int length)
{
    return vorzoFrame<const char*>(nullptr, [=](VorzoCore& self) {
        profilingTimerStart(rsmiles_timer, "rsmiles");
        CallTimeLimit limit(self);
        return convertReaction<RSmilesSaver>(self, data, length, [](Reaction&) {});
    });
}

extern "C" const char* kolvoRxnfile(const char* data, int length)
{
    return vorzoFrame<const char*>(nullptr, [=](VorzoCore& self) {
        CallTimeLimit limit(self);
        // An rxnfile carries stereo only through the drawing.
        return convertReaction<RxnfileSaver>(self, data, length,
                                             [](Reaction& rxn) { MolfileLayout::drawStereo(rxn); });
    });
}

extern "C" const char* kolvoRCML(const char* data, int length)
{
    return vorzoFrame<const char*>(nullptr, [=](VorzoCore& self) {
        CallTimeLimit limit(self);
        return convertReaction<ReactionCmlSaver>(self, data, length, [](Reaction&) {});
    });
}

extern "C" const char* kolvoZCR(const char* data, int length, int with_xyz, int* result_length)
{
    return vorzoFrame<const char*>(nullptr, [=](VorzoCore& self) {
        CallTimeLimit limit(self);
        vorzo_core::_kolvoCheckPseudoAndCBDM(self);
        POOLED_LOCAL(Reaction, rxn);
        loadCallerReaction(self, data, length, rxn);

        ArrayOutput output(self.buffer);
        if (with_xyz != 0 && !BaseReaction::haveCoord(rxn))
            throw VorzoError("reaction has no XYZ");
        ZcrSaver saver(output);
        saver.save_xyz = with_xyz != 0;
        saver.saveReaction(rxn);
        if (result_length != nullptr)
            *result_length = self.buffer.size();
        return (const char*)self.buffer.ptr();
    });
}

extern "C" const char* kolvoFingerprint(const char* data, int length, const char* type, int* result_length)
{
    return vorzoFrame<const char*>(nullptr, [=](VorzoCore& self) {
        CallTimeLimit limit(self);
        vorzo_core::_kolvoCheckPseudoAndCBDM(self);
        VorzoContext& context = self.context();
        if (!context.fp_parameters_ready)
            throw VorzoError("Fingerprint settings not ready");
        vorzo_core::checkFingerprintLayout(context.fp_parameters);
        POOLED_LOCAL(Reaction, rxn);
        loadCallerReaction(self, data, length, rxn);

        ReactionFingerprintBuilder builder(rxn, context.fp_parameters);
        builder.cancellation = getCancellationHandler();
        builder.parseFingerprintType(type, false);
        builder.process();
        int size = 2 * context.fp_parameters.fingerprintSizeExtOrdSim();
        self.buffer.copy((const char*)builder.get(), size);
        if (result_length != nullptr)
            *result_length = size;
        return (const char*)self.buffer.ptr();
    });
}

extern "C" const char* kolvoAAM(const char* data, int length, const char* mode)
{
    return vorzoFrame<const char*>(nullptr, [=](VorzoCore& self) {
        vorzo_core::KolvoAAM* aam = nullptr;
        {
            // At the time limit the mapper ends its search as when
            // cancelled, and the mapping found so far is the result.
            CallTimeLimit mapping_limit(self);
            vorzo_core::_kolvoCheckPseudoAndCBDM(self);
            aam = &vorzo_core::kolvoContext(self).aam;
            if (length > 0 && data == nullptr)
                throw VorzoError("structure data is null");
            aam->getReaction().clear();
            BufferScanner scanner(length > 0 ? data : "", length > 0 ? length : 0);
            aam->loadReaction(scanner);
            aam->parse(mode);
        }
        // The result's layout runs after the limit: an expired limit would
        // cancel it and lose the mapping found. Unlike the mapper's search
        // it is polynomial and bounded by its own budgets.
        aam->getResult(self.buffer);
        return zeroTerminated(self.buffer);
    });
}

extern "C" const char* kolvoCheckReaction(const char* data, int length)
{
    return vorzoFrame<const char*>(nullptr, [=](VorzoCore& self) {
        CallTimeLimit limit(self);
        return vorzo_core::runCheck(self, vorzo_core::isReactionStructureError, [&self, data, length]() {
            vorzo_core::_kolvoCheckPseudoAndCBDM(self);
            POOLED_LOCAL(Reaction, rxn);
            loadCallerReaction(self, data, length, rxn);
            Reaction::checkForConsistency(rxn);
        });
    });
}
