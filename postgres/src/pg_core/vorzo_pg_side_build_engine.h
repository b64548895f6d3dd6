// VorzoPgSideBuildEngine: the steps the molecule and reaction build engines
// share over their record types: opening the session for a build, the
// fingerprint size, one row prepared at once, a deferred record coded, and
// the start of a parallel run with its per-row callback. Each side derives
// its named engine from it and supplies its texts, its core calls and the
// reading of its prepared record; the shadow tables stay with the sides.
#pragma once

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/exception.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_core/vorzo_pg_build_engine.h"
#include "pg_core/vorzo_pg_core_failure.h"
#include "search_core/vorzo_core_c.h"

// Side supplies:
//   static const char* const LABEL;        "molecule build engine" / ...
//   static const char* const CORE_NAME;    "sulvo" / "kolvo" in debug texts
//   static const char* const FP_SIZE_KEY;  the core setting of the size
//   static const bool REACTION;            the core's batch kind
//   static int processSingleRecord()       the core's one-row preparation
//   static int readCodedRecord(const char** bytes, int* length)
//       the compact record the core coded last
//   bool _readPreparedInfo(int* id, Record& data, int fpBits)
//       the prepared record the core handed over; false (WARNING reported)
//       when it can not be read.
template <typename Side, typename Record> class VorzoPgSideBuildEngine : public VorzoPgBuildEngine
{
public:
    // Opens the engine's session with the configuration and begins
    // indexing in it.
    VorzoPgSideBuildEngine(VorzoPgConfig& config, const char* relationName)
    {
        tarvic::Array<char> prefix;
        VorzoPgCommon::formatText(prefix, "%s: can not start indexing", Side::LABEL);
        _beginIndexing(config, prefix.ptr());
        _installCancelHandler();
        _relName.readString(relationName, true);
        _debugBuilding("start", Side::CORE_NAME, _relName.ptr());
    }

    ~VorzoPgSideBuildEngine() override
    {
        // The base ends indexing and releases the session.
        _debugBuilding("finish", Side::CORE_NAME, _relName.ptr());
    }

    int getFpSize() override
    {
        _setVorzoContext();
        int bytes = 0;
        if (vorzoGetConfigInt(Side::FP_SIZE_KEY, &bytes) < 1)
            throw VorzoPgError("%s: can not get the fingerprint size: %s", Side::LABEL, vorzoGetError());
        return bytes * 8;
    }

    bool processStructure(StructCache& row) override
    {
        _setVorzoContext();
        int length = 0;
        const char* bytes = row.text->getText(length);
        vorzoSetIndexRecordData(0, bytes != nullptr ? bytes : "", length);
        int result = Side::processSingleRecord();
        // A structure refused under reject_invalid_structures carries the
        // SQLSTATE of its kind.
        if (result < 0)
            throw vorzo_pg::coreFailure(VorzoPgError("%s: error while processing records with ctid='(%d,%d)'::tid: %s",
                                                     Side::LABEL, row.blockNumber(), row.offsetNumber(),
                                                     vorzoGetError()));
        if (result == 0)
        {
            _warningFormat("%s: error while processing record with ctid='(%d,%d)'::tid: %s", Side::LABEL,
                           row.blockNumber(), row.offsetNumber(), vorzoGetWarning());
            return false;
        }
        tarvic::AutoPtr<Record> data(new Record());
        if (!_side()._readPreparedInfo(nullptr, data.ref(), getFpSize()))
        {
            _warningFormat("%s: internal error while processing record with ctid='(%d,%d)'::tid: see at the "
                           "previous warning",
                           Side::LABEL, row.blockNumber(), row.offsetNumber());
            return false;
        }
        data->setTidItem(row.tid);
        row.data.reset(data.release());
        return true;
    }

    void codePrepared(VorzoPgFpData& data) override
    {
        _setVorzoContext();
        const char* bytes = nullptr;
        int length = 0;
        if (vorzoIndexCodePrepared() < 1 || Side::readCodedRecord(&bytes, &length) < 1)
            throw VorzoPgError("%s: error while coding the record with ctid='(%d,%d)'::tid: %s", Side::LABEL,
                               (int)(((uint32_t)data.getTidItem()[0] << 16) | data.getTidItem()[1]),
                               (int)data.getTidItem()[2], vorzoGetError());
        data.setCmf(bytes, length);
    }

protected:
    // Runs the core's parallel preparation of rows, each prepared row
    // handed to the sink as it comes back. Returns the core's result; a
    // failure of the sink is raised again here. The sink stays set for the
    // side's own handling of the result, unless a failure is raised.
    int _runParallel(tarvic::ObjArray<StructCache>& rows, RowSink* sink)
    {
        _setVorzoContext();
        _fpBits = getFpSize();
        _rowCache = &rows;
        _sink = sink;
        _nextRow = 0;
        _callbackFailure.free();
        int result = vorzoIndexProcess(Side::REACTION, _getNextRecordCb, _processResultCb, _processErrorCb, this);
        _rowCache = nullptr;
        if (_callbackFailure.get() != nullptr)
            _sink = nullptr;
        _raiseCallbackFailure();
        return result;
    }

    // Called by the core for each row it prepared in a parallel run.
    static void _processResultCb(void* context)
    {
        VorzoPgSideBuildEngine* engine = (VorzoPgSideBuildEngine*)context;
        try
        {
            tarvic::ObjArray<StructCache>& rows = *engine->_rowCache;
            tarvic::AutoPtr<Record> data(new Record());
            int id = -1;
            bool read = engine->_side()._readPreparedInfo(&id, data.ref(), engine->_fpBits);
            if (read && id >= 0 && id < rows.size())
            {
                data->setTidItem(rows[id].tid);
                rows[id].data.reset(data.release());
                engine->_rowDone(id);
                return;
            }
            if (id >= 0 && id < rows.size())
                _warningFormat("%s: internal error while processing record with ctid='(%d,%d)'::tid: see at the "
                               "previous warning",
                               Side::LABEL, rows[id].blockNumber(), rows[id].offsetNumber());
            else
                _warningFormat("%s: internal error while processing record: see at the previous warning",
                               Side::LABEL);
            engine->_rowDone(id);
        }
        catch (tarvic::Exception& e)
        {
            // The core stops the run at this failure; it is raised again
            // once the core has returned.
            engine->_keepCallbackFailure(e);
            throw;
        }
    }

private:
    Side& _side()
    {
        return static_cast<Side&>(*this);
    }

    tarvic::Array<char> _relName;
};
