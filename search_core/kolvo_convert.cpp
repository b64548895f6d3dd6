// Reaction conversion and check functions of the core's C interface: one
// reaction of any notation to reaction SMILES, rxnfile, reaction CML, Zcr,
// its fingerprint or its mapped rxnfile, and the consistency check.
#include "search_core/kolvo_convert_c.h"

#include "base/profiling.h"
#include "base/reusable_variables_pool.h"
#include "io/output.h"
#include "io/scanner.h"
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
using vorzo_core::VorzoCore;
using vorzo_core::VorzoError;
using vorzo_core::vorzoFrame;

namespace
{

// What the reaction calls supply to the shared conversion steps.
struct ReactionSide
{
    using Structure = Reaction;
    using ZSaver = ZcrSaver;
    using FingerprintBuilder = ReactionFingerprintBuilder;
    static constexpr const char* no_xyz = "reaction has no XYZ";

    static void checkSettings(VorzoCore& self)
    {
        vorzo_core::_kolvoCheckPseudoAndCBDM(self);
    }

    static void load(VorzoCore& self, Scanner& scanner, Reaction& rxn)
    {
        vorzo_core::loadReaction(self.context(), scanner, rxn);
    }

    template <typename Saver> static void save(Saver& saver, Reaction& rxn)
    {
        saver.saveReaction(rxn);
    }

    static bool hasXyz(Reaction& rxn)
    {
        return BaseReaction::haveCoord(rxn);
    }

    // Both halves of the two-sided reaction fingerprint.
    static int fingerprintSize(const MoleculeFingerprintParameters& parameters)
    {
        return 2 * parameters.fingerprintSizeExtOrdSim();
    }

    static void prepareForSearch(Reaction& rxn)
    {
        vorzo_core::aromatizeReaction(rxn);
    }
};

using Steps = vorzo_core::ConversionSteps<ReactionSide>;

} // namespace

extern "C" const char* kolvoRSMILES(const char* data, int length)
{
    return vorzoFrame<const char*>(nullptr, [=](VorzoCore& self) {
        profilingTimerStart(rsmiles_timer, "rsmiles");
        return vorzo_core::withCallTimeLimit(
            self, [&] { return Steps::convert<RSmilesSaver>(self, data, length, [](Reaction&) {}); });
    });
}

extern "C" const char* kolvoRxnfile(const char* data, int length)
{
    return Steps::drawnFileCall<RxnfileSaver>(data, length);
}

extern "C" const char* kolvoRCML(const char* data, int length)
{
    return Steps::convertCall<ReactionCmlSaver>(data, length);
}

extern "C" const char* kolvoZCR(const char* data, int length, int with_xyz, int* result_length)
{
    return Steps::compactCall(data, length, with_xyz, result_length);
}

extern "C" const char* kolvoFingerprint(const char* data, int length, const char* type, int* result_length)
{
    return Steps::fingerprintCall(data, length, type, result_length);
}

extern "C" const char* kolvoAAM(const char* data, int length, const char* mode)
{
    return vorzoFrame<const char*>(nullptr, [=](VorzoCore& self) {
        vorzo_core::KolvoAAM* aam = nullptr;
        // At the time limit the mapper ends its search as when cancelled,
        // and the mapping found so far is the result; a read stopped by it
        // fails the call.
        vorzo_core::withCallTimeLimit(self, [&] {
            vorzo_core::_kolvoCheckPseudoAndCBDM(self);
            aam = &vorzo_core::kolvoContext(self).aam;
            if (length > 0 && data == nullptr)
                throw VorzoError("structure data is null");
            aam->getReaction().clear();
            BufferScanner scanner(length > 0 ? data : "", length > 0 ? length : 0);
            aam->loadReaction(scanner);
            vorzo_core::withErrorKind(VORZO_ERROR_OPTION, [&] { aam->parse(mode); });
        });
        // The result's layout runs after the limit: an expired limit would
        // cancel it and lose the mapping found. Unlike the mapper's search
        // it is polynomial and bounded by its own budgets.
        aam->getResult(self.buffer);
        return Steps::zeroTerminated(self.buffer);
    });
}

extern "C" const char* kolvoCheckReaction(const char* data, int length)
{
    return vorzo_core::limitedCall([=](VorzoCore& self) {
        vorzo_core::_kolvoCheckPseudoAndCBDM(self);
        return vorzo_core::runCheck(self, vorzo_core::isReactionStructureError, [&self, data, length]() {
            POOLED_LOCAL(Reaction, rxn);
            Steps::load(self, data, length, rxn);
            Reaction::checkForConsistency(rxn);
        });
    });
}
