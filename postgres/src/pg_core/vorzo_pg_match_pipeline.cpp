// VorzoPgMatchPipeline: filling, submitting and waiting for the batches,
// and the walk over the outcomes.
#include "pg_core/vorzo_pg_match_pipeline.h"

#include "pg_common/vorzo_pg_error.h"
#include "pg_core/vorzo_pg_interrupts.h"

using namespace tarvic;

namespace
{
// How long the backend waits for a batch before it looks at the server's
// cancel and termination requests again.
const int WAIT_SLICE_MS = 10;
// Candidates walked between two looks at those requests while a batch is
// filled.
const int INTERRUPT_STRIDE = 256;
} // namespace

VorzoPgMatchPipeline::Client::~Client()
{
}

VorzoPgMatchPipeline::VorzoPgMatchPipeline(Client& client, bool reaction, vorzo_session_id session,
                                           const char* label)
    : _client(client), _reaction(reaction), _session(session), _readyNext(0), _submitted(false), _started(false),
      _candidatesLeft(true), _batchRecords(FIRST_BATCH)
{
    _label.readString(label, true);
}

VorzoPgMatchPipeline::~VorzoPgMatchPipeline()
{
    // The workers are stopped and joined before the engine's session and
    // index go.
    vorzoSetSessionID(_session);
    vorzoMatchBatchStop();
}

bool VorzoPgMatchPipeline::next(int& section, int& position)
{
    for (;;)
    {
        while (_readyNext < _ready.size())
        {
            const Candidate& candidate = _ready[_readyNext++];
            if (candidate.record >= 0)
            {
                float score = 0;
                int outcome = vorzoMatchBatchResult(candidate.record, &score);
                if (!_client.takeOutcome(candidate.section, candidate.position, outcome, score))
                    continue;
            }
            section = candidate.section;
            position = candidate.position;
            return true;
        }
        if (!_submitted)
        {
            if (!_fill())
                return false;
            _submit();
        }
        // The batch after the one being matched is read meanwhile.
        _fill();
        _waitSubmitted();
        if (_filling.size() > 0)
            _submit();
    }
}

bool VorzoPgMatchPipeline::_fill()
{
    _filling.clear();
    int records = 0;
    // Candidates without a match (similarity scans) cost nothing to match,
    // but are bounded too.
    while (_candidatesLeft && records < _batchRecords && _filling.size() < 4 * _batchRecords)
    {
        if (_filling.size() % INTERRUPT_STRIDE == 0)
            vorzo_pg::checkForInterrupts();
        int section = 0, position = 0;
        if (!_client.nextCandidate(section, position))
        {
            _candidatesLeft = false;
            break;
        }
        Candidate& candidate = _filling.push();
        candidate.section = section;
        candidate.position = position;
        candidate.record = _client.addCandidateRecord(section, position);
        if (candidate.record >= 0)
            records++;
    }
    if (_batchRecords < LARGEST_BATCH)
        _batchRecords *= 2;
    return _filling.size() > 0;
}

void VorzoPgMatchPipeline::_submit()
{
    // The first batch is matched at once on the backend thread: a scan with
    // few candidates, or one stopped after its first hits, starts no
    // thread.
    if (vorzoMatchBatchSubmit(_reaction, !_started) < 1)
        throw VorzoPgError("%s: %s", _label.ptr(), vorzoGetError());
    _started = true;
    _matching.swap(_filling);
    _filling.clear();
    _submitted = true;
}

void VorzoPgMatchPipeline::_waitSubmitted()
{
    for (;;)
    {
        int state = vorzoMatchBatchWait(WAIT_SLICE_MS);
        if (state == 1)
            break;
        if (state != 0)
            throw VorzoPgError("%s: %s", _label.ptr(), vorzoGetError());
        // The workers see the stop at their next poll; the cancel itself
        // ends the scan here.
        if (vorzo_pg::cancelPending())
        {
            vorzoMatchBatchStop();
            vorzo_pg::checkForInterrupts();
        }
    }
    _submitted = false;
    _ready.swap(_matching);
    _matching.clear();
    _readyNext = 0;
}
