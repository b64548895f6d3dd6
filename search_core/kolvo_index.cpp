// KolvoIndex: preparation of one reaction's index record.
#include "search_core/kolvo_index.h"

#include "base/os_sync.h"
#include "base/reusable_variables_pool.h"
#include "io/output.h"
#include "io/scanner.h"
#include "reaction/crf_saver.h"
#include "reaction/reaction.h"
#include "reaction/reaction_fingerprint.h"
#include "search_core/kolvo_exact.h"
#include "search_core/kolvo_reaction_steps.h"
#include "search_core/vorzo_context.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;

namespace vorzo_core
{

KolvoIndex::KolvoIndex() : _hash(0)
{
}

KolvoIndex::~KolvoIndex()
{
}

// Also frees the reaction kept for deferred coding, so codeRecord throws until another deferred
// prepare has run.
void KolvoIndex::clear()
{
    _fp.clear();
    _crf.clear();
    _deferred.free();
}

// Grows the array itself when it is too short, so getFingerprintLength reports the larger size
// afterwards. A fingerprint already long enough is returned untouched.
const unsigned char* KolvoIndex::getScreeningFingerprint(int length)
{
    if (_fp.size() < length)
        _fp.expandFill(length, 0);
    return _fp.ptr();
}

void KolvoIndex::prepare(Scanner& scanner, Output& output, OsLock* lock)
{
    VorzoContext& context = *_context;
    POOLED_LOCAL(Reaction, pooled);
    // Created at the first deferred prepare and reused by later ones. A pooled reaction would not
    // do here, as it goes back to its pool on return while codeRecord still needs the data.
    if (defer_coding && _deferred.get() == nullptr)
        _deferred.reset(new Reaction());
    Reaction& reaction = defer_coding ? _deferred.ref() : pooled;

    loadReaction(context, scanner, reaction);
    for (int i = reaction.begin(); i != reaction.end(); i = reaction.next(i))
        reaction.getBaseMolecule(i).clearSGroups();
    Reaction::checkForConsistency(reaction);
    correctReactingCenters(reaction);
    aromatizeReaction(reaction);
    _hash = KolvoExact::calculateHash(reaction);

    // When skipped, _fp keeps whatever it held before.
    if (!skip_calculate_fp)
    {
        const MoleculeFingerprintParameters& parameters = context.fp_parameters;
        checkFingerprintLayout(parameters);
        ReactionFingerprintBuilder builder(reaction, parameters);
        builder.process();
        // The copied length is both sides times both parts: with parts of 100 and 50 bytes it is 2
        // x 150 = 300.
        _fp.copy(builder.get(), 2 * (parameters.fingerprintSizeExtOrd() + parameters.fingerprintSizeSim()));
    }

    // A deferred prepare ends with hash and fingerprint ready, but _crf is not yet rewritten and
    // output receives nothing.
    if (defer_coding)
        return;
    _writeRecord(reaction, lock);
    output.write(_crf.ptr(), _crf.size());
}

void KolvoIndex::_writeRecord(Reaction& reaction, OsLock* lock)
{
    // Taken before the saver is built and held until the function returns, since coding uses the
    // dictionary shared through the context.
    OsLockerT<OsLock, true> locker(lock);
    _crf.clear();
    ArrayOutput crf_output(_crf);
    CrfSaver saver(_context->cmf_dict, crf_output);
    saver.saveReaction(reaction);
}

// Fills _crf only; the caller fetches the bytes with getCrf. The kept reaction is not released
// here.
void KolvoIndex::codeRecord(OsLock* lock)
{
    if (_deferred.get() == nullptr)
        throw VorzoError("no reaction waits for its coding");
    _writeRecord(_deferred.ref(), lock);
}

} // namespace vorzo_core
