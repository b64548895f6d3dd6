// VorzoPgBuildEngine: the abstract build engine of an index. It owns a core
// session of its own, holds the index's configuration and indexing state in
// it, prepares table rows into index records through the core (one at a
// time or in parallel batches), and keeps the engine's shadow tables. The
// paged index asks it for the fingerprint size, the index type and the
// stored form of the compression dictionary.
#pragma once

#include <cstdint>

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/exception.h"
#include "base/nullable.h"
#include "base/obj_array.h"
#include "pg_common/vorzo_pg_fp_data.h"
#include "pg_common/vorzo_pg_text.h"
#include "search_core/vorzo_core_c.h"

class VorzoPgIndex;
class VorzoPgConfig;

class VorzoPgBuildEngine
{
public:
    // One table row on its way into the index.
    class StructCache
    {
    public:
        StructCache();
        ~StructCache();

        // The row's heap tuple id (6 bytes).
        uint16_t tid[3];
        // A private copy of the indexed value.
        tarvic::AutoPtr<VorzoPgText> text;
        // The prepared record; empty until prepared, and for rows that the
        // core did not prepare.
        tarvic::AutoPtr<VorzoPgFpData> data;
        // The core is done with the row (prepared or rejected).
        bool done;

        int blockNumber() const
        {
            return (int)(((uint32_t)tid[0] << 16) | tid[1]);
        }
        int offsetNumber() const
        {
            return tid[2];
        }
    };

    VorzoPgBuildEngine();
    virtual ~VorzoPgBuildEngine();

    VorzoPgBuildEngine(const VorzoPgBuildEngine&) = delete;
    VorzoPgBuildEngine& operator=(const VorzoPgBuildEngine&) = delete;

    // Prepares one row at once; true with the row's record set, or false
    // when the row is left out.
    virtual bool processStructure(StructCache& row);
    // Told of each row of a parallel run as soon as it is prepared or
    // rejected (rows[k].data set or not), on the backend thread, in the
    // order the core hands the rows back.
    class RowSink
    {
    public:
        virtual ~RowSink();
        virtual void rowDone(tarvic::ObjArray<StructCache>& rows, int k) = 0;
    };

    // Prepares all rows in one parallel run; rows that succeed get records.
    // The sink, when given, hears of every row as it is done.
    virtual void processStructures(tarvic::ObjArray<StructCache>& rows, RowSink* sink = nullptr);
    // 1 molecules, 2 reactions.
    virtual int getType();
    // Fingerprint size in bits.
    virtual int getFpSize();
    // (Re)makes the shadow tables at the start of a build and keeps their
    // oids in the configuration that goes into block 1.
    virtual void prepareShadowInfo(const char* extensionSchema, const char* indexSchema, VorzoPgConfig& config);
    // From now on until finishShadowProcessing the shadow rows of a build
    // go straight into the new tables' heaps, in batches.
    virtual void beginBulkShadow();
    // Adds the shadow rows of a stored record.
    virtual void insertShadowInfo(VorzoPgFpData& record);
    // Indexes the shadow tables at the end of a build.
    virtual void finishShadowProcessing();

    // The session's current dictionary in its stored form; the bytes live
    // in the session's result buffer.
    virtual const char* getDictionary(int& size);
    // Loads the index's dictionary into the session.
    void loadDictionary(VorzoPgIndex& index);
    // Loads a stored dictionary into the session; one that grew from the
    // session's own costs only its new entries.
    virtual void loadDictionary(const char* bytes, int size);
    // The entries of the session's dictionary, -1 before it is made.
    virtual int getDictionaryEntries();
    // The entries from the first on in their stored form; returns their
    // total.
    virtual int getDictionaryEntries(int first, tarvic::Array<char>& out);

    // With it set, processStructure builds the record but leaves its
    // compact record to codePrepared, which codes it on the dictionary of
    // the session as it is then (the inserting backend's record is built
    // outside the index's writer lock and coded under it).
    void setDeferCoding(bool defer);
    // Codes the record the last processStructure left and puts the coded
    // compact record into data.
    virtual void codePrepared(VorzoPgFpData& data);
    // The core setting "nthreads", read once.
    int getNthreads();

    // The index relation the engine writes.
    void setRelation(void* indexRelation);

    // With it set, a parallel run reports a rejected row in the words a
    // single insert uses (rows an insert held back are reported as if each
    // was inserted alone); a row that fails the run reads alike either way.
    void setSingleRowTexts(bool single)
    {
        _singleRowTexts = single;
    }

    vorzo_session_id getSessionId() const
    {
        return _sessionId;
    }

    // Callbacks of parallel indexing: the next row's bytes as record
    // (cache index), and a row the core rejected.
    static int _getNextRecordCb(void* engine);
    static void _processErrorCb(int id, void* engine);

protected:
    void _setVorzoContext();
    // Pushes the configuration into the session, marks the tautomer rules
    // ready and begins indexing; a core that refuses to begin (an
    // unsupported fingerprint layout) fails with prefix and the core's
    // error.
    void _beginIndexing(VorzoPgConfig& config, const char* prefix);
    // Ends indexing in the core; nothing escapes.
    void _endIndexing() noexcept;
    // The oid kept under key in the configuration, or 0.
    static unsigned int _configOid(VorzoPgConfig& config, const char* key);
    static void _setConfigOid(VorzoPgConfig& config, const char* key, unsigned int oid);
    // Reports a WARNING of the text; failures of the report are dropped.
    static void _warning(const char* text);
    // Reports a WARNING of the formatted text.
    static void _warningFormat(const char* format, ...) TARVIC_PRINTF_FORMAT(1, 2);
    // The DEBUG1 line "vorzo: <core> build: <what> building '<relation>'";
    // a failing report is dropped.
    static void _debugBuilding(const char* what, const char* core, const char* relation) noexcept;
    // The structure id of a stored record: block number the section, offset
    // the position.
    static void _structureId(const VorzoPgFpData& record, uint16_t id[3]);
    // The record's fingerprint: the core's bytes, at most bits of them and
    // never past the length the core handed over.
    static void _setFingerprint(VorzoPgFpData& record, const char* fp, int length, int bits);

    // Tells the sink of the run that row k is done.
    void _rowDone(int k);
    // Raises the failure of a parallel run over rows: "<label>: error while
    // processing records", with the ctid of the row whose id the core's
    // text gives after " ERROR ON id=" (the id itself cut from the text),
    // then the core's text; the SQLSTATE is that of the core's kind of
    // failure (22P02 for a structure that cannot be read).
    [[noreturn]] static void _raiseRunFailure(tarvic::ObjArray<StructCache>& rows, const char* label);

    vorzo_session_id _sessionId;
    tarvic::ObjArray<StructCache>* _rowCache;
    RowSink* _sink;
    int _nextRow;
    int _fpBits;
    tarvic::Nullable<int> _nthreads;
    void* _indexRelation;
    bool _indexing;
    // Keeps the first failure of a callback during a parallel run, which
    // the core stops at; raised again once the core has returned.
    void _keepCallbackFailure(tarvic::Exception& e) noexcept;
    void _raiseCallbackFailure();
    // For the length of a build or insert, the session's cancellation
    // handler reports the server's pending cancel and termination requests,
    // so that long work in the core (on worker threads too) stops.
    void _installCancelHandler();
    void _removeCancelHandler() noexcept;

    tarvic::AutoPtr<tarvic::Exception> _callbackFailure;
    bool _cancelHandler;
    bool _singleRowTexts;
    // The words of a single insert's rejected row: "molecule build engine:
    // error while processing record" and its reaction twin.
    virtual const char* _singleRowPrefix();
};
