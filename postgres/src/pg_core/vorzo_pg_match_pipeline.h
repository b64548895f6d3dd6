// VorzoPgMatchPipeline: the candidates of an index scan matched in batches
// on the core's worker threads. The backend thread walks the next
// candidates and reads their stored records into the core's open batch
// while the batch before is matched, then takes that batch's outcomes in
// candidate order, so that hits, warnings and errors come in the order and
// form of a scan that matches one candidate after the other.
#pragma once

#include "base/array.h"
#include "search_core/vorzo_core_c.h"

class VorzoPgMatchPipeline
{
public:
    // What the scan's engine supplies; every call runs on the backend
    // thread with the engine's core session current.
    class Client
    {
    public:
        virtual ~Client();

        // The next candidate in the scan's order; false when none is left.
        virtual bool nextCandidate(int& section, int& position) = 0;
        // Adds the candidate's stored record to the core's open batch and
        // returns its index there, or -1 when the candidate is a hit without
        // a match.
        virtual int addCandidateRecord(int section, int position) = 0;
        // Whether a matched candidate is a hit, from the core's outcome (1,
        // 0, -1 with the warning text, -2 with the error text) and score:
        // reports the WARNING of a rejected record, raises the ERROR of a
        // failed one.
        virtual bool takeOutcome(int section, int position, int outcome, float score) = 0;
    };

    // label begins the message of a batch whose run failed as a whole.
    VorzoPgMatchPipeline(Client& client, bool reaction, vorzo_session_id session, const char* label);
    // Stops the batch being matched.
    ~VorzoPgMatchPipeline();

    VorzoPgMatchPipeline(const VorzoPgMatchPipeline&) = delete;
    VorzoPgMatchPipeline& operator=(const VorzoPgMatchPipeline&) = delete;

    // The next hit; false once the candidates are used up.
    bool next(int& section, int& position);

    // Records of the first batch, and the most a batch grows to: the first
    // hits of a scan (a LIMIT) come soon, later batches cost little to hand
    // out beside their matches.
    static constexpr int FIRST_BATCH = 256;
    static constexpr int LARGEST_BATCH = 8192;

private:
    struct Candidate
    {
        int section;
        int position;
        // Index in the core's batch, or -1 for a hit without a match.
        int record;
    };

    bool _fill();
    void _submit();
    void _waitSubmitted();

    Client& _client;
    bool _reaction;
    vorzo_session_id _session;
    tarvic::Array<char> _label;
    // The batch waited for last, walked by next; the one being matched; the
    // one being filled.
    tarvic::Array<Candidate> _ready;
    int _readyNext;
    tarvic::Array<Candidate> _matching;
    bool _submitted;
    // Whether a batch was submitted before.
    bool _started;
    tarvic::Array<Candidate> _filling;
    bool _candidatesLeft;
    int _batchRecords;
};
