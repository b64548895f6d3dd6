// VorzoPgBuildEngine: the engine's core session, the dictionary and the
// callbacks of parallel indexing.
#include "pg_core/vorzo_pg_build_engine.h"

#include <cstdarg>
#include <cstring>

#include "base/reusable_variables_pool.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_data_processing.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_common/vorzo_pg_text_reader.h"
#include "pg_core/vorzo_pg_config.h"
#include "pg_core/vorzo_pg_core_failure.h"
#include "pg_core/vorzo_pg_index.h"
#include "pg_core/vorzo_pg_interrupts.h"
#include "pg_core/vorzo_pg_shadow.h"

using namespace tarvic;

// Base of the engines that turn table rows into index records through one session of the core
// library. Each engine owns a session, which is selected again before the core is called for
// settings, the dictionary or an indexing run. In a parallel run the core pulls rows through one
// static callback and reports rejected ones through another, while finished rows go on to a sink
// that stores them. Exceptions raised inside callbacks are kept and thrown again after the core
// returns. Hooks for record type, shadow tables and coding have neutral bodies here that a
// subclass overrides.
VorzoPgBuildEngine::StructCache::StructCache() : done(false)
{
    tid[0] = tid[1] = tid[2] = 0;
}

VorzoPgBuildEngine::StructCache::~StructCache()
{
}

VorzoPgBuildEngine::VorzoPgBuildEngine()
    : _sessionId(vorzoAllocateSessionID()), _rowCache(nullptr), _sink(nullptr), _nextRow(0), _fpBits(0),
      _indexRelation(nullptr),
      _indexing(false), _cancelHandler(false), _singleRowTexts(false)
{
    _nthreads.setName("nthreads");
}

VorzoPgBuildEngine::~VorzoPgBuildEngine()
{
    // The session is released last, because removing the handler and ending the indexing both
    // select it first.
    _removeCancelHandler();
    _endIndexing();
    vorzoReleaseSessionID(_sessionId);
}

// This base version reports success but fills no record. VorzoPgBuild also checks row.data, so
// nothing is stored on the strength of the true alone.
bool VorzoPgBuildEngine::processStructure(StructCache&)
{
    return true;
}

VorzoPgBuildEngine::RowSink::~RowSink()
{
}

void VorzoPgBuildEngine::processStructures(ObjArray<StructCache>&, RowSink*)
{
}

void VorzoPgBuildEngine::_rowDone(int k)
{
    // The core's callbacks supply k, so an id outside the cache, such as -1, is dropped here, as
    // is a row of a run that has no sink.
    if (_sink != nullptr && _rowCache != nullptr && k >= 0 && k < _rowCache->size())
        _sink->rowDone(*_rowCache, k);
}

void VorzoPgBuildEngine::beginBulkShadow()
{
}

const char* VorzoPgBuildEngine::_singleRowPrefix()
{
    return "build engine: error while processing record";
}

int VorzoPgBuildEngine::getType()
{
    return 0;
}

int VorzoPgBuildEngine::getFpSize()
{
    return 0;
}

void VorzoPgBuildEngine::prepareShadowInfo(const char*, const char*, VorzoPgConfig&)
{
}

void VorzoPgBuildEngine::insertShadowInfo(VorzoPgFpData&)
{
}

void VorzoPgBuildEngine::finishShadowProcessing()
{
}

void VorzoPgBuildEngine::setRelation(void* indexRelation)
{
    _indexRelation = indexRelation;
}

// A backend can hold several engines, since insert engines stay cached per index, each with its
// own session. Without this call first, a core call could reach the session that another engine
// selected.
void VorzoPgBuildEngine::_setVorzoContext()
{
    vorzoSetSessionID(_sessionId);
    vorzoSetContext(0);
}

void VorzoPgBuildEngine::_beginIndexing(VorzoPgConfig& config, const char* prefix)
{
    _setVorzoContext();
    config.setUpCoreSession();
    // A fingerprint layout the core refuses is a fault of the settings.
    if (vorzoIndexBegin() < 1)
        throw vorzo_pg::coreFailure(VorzoPgError("%s: %s", prefix, vorzoGetError()));
    // Set only once the core has accepted the layout, so that _endIndexing never ends an indexing
    // that did not begin.
    _indexing = true;
}

void VorzoPgBuildEngine::_endIndexing() noexcept
{
    if (!_indexing)
        return;
    // Cleared before the core call, which makes a second call, such as the one from the
    // destructor, do nothing.
    _indexing = false;
    _setVorzoContext();
    vorzoIndexEnd();
}

const char* VorzoPgBuildEngine::getDictionary(int& size)
{
    _setVorzoContext();
    const char* bytes = nullptr;
    int length = 0;
    if (vorzoGetConfigBin("cmf-dict", &bytes, &length) < 1)
        throw VorzoPgError("build engine: can not get the dictionary: %s", vorzoGetError());
    size = length;
    return bytes;
}

void VorzoPgBuildEngine::loadDictionary(VorzoPgIndex& index)
{
    POOLED_LOCAL(Array<char>, bytes);
    index.readDictionary(bytes);
    // An index that has coded nothing yet stores no dictionary.
    if (bytes.size() == 0)
        return;
    _setVorzoContext();
    if (vorzoSetConfigBin("cmf_dict", bytes.ptr(), bytes.size()) < 1)
        throw VorzoPgError("build engine: can not load the dictionary: %s", vorzoGetError());
}

void VorzoPgBuildEngine::loadDictionary(const char* bytes, int size)
{
    _setVorzoContext();
    if (vorzoSetConfigBin("cmf_dict", bytes, size) < 1)
        throw VorzoPgError("build engine: can not load the dictionary: %s", vorzoGetError());
}

int VorzoPgBuildEngine::getDictionaryEntries()
{
    _setVorzoContext();
    // Passing -1 with null outputs asks for the number alone. A result of -1 is handed to the
    // caller as an answer; only lower values raise an error.
    int n = vorzoIndexDictionaryEntries(-1, nullptr, nullptr);
    if (n < -1)
        throw VorzoPgError("build engine: can not get the dictionary: %s", vorzoGetError());
    return n;
}

int VorzoPgBuildEngine::getDictionaryEntries(int first, Array<char>& out)
{
    _setVorzoContext();
    const char* bytes = nullptr;
    int length = 0;
    int n = vorzoIndexDictionaryEntries(first, &bytes, &length);
    // Unlike the overload without arguments, this one treats -1 as a failure too, since there
    // would be no bytes to copy.
    if (n < 0)
        throw VorzoPgError("build engine: can not get the dictionary: %s", vorzoGetError());
    out.copy(bytes, length);
    return n;
}

// VorzoPgBuild switches this on for insert engines: processStructure then runs without the writer
// lock, and codePrepared codes the record under it, after the dictionary has been synchronised.
void VorzoPgBuildEngine::setDeferCoding(bool defer)
{
    _setVorzoContext();
    if (vorzoIndexSetDeferCoding(defer ? 1 : 0) < 1)
        throw VorzoPgError("build engine: can not defer the coding: %s", vorzoGetError());
}

void VorzoPgBuildEngine::codePrepared(VorzoPgFpData&)
{
}

int VorzoPgBuildEngine::getNthreads()
{
    // The setting is read from the session once and then remembered, so a later change of it does
    // not reach this engine.
    if (!_nthreads.hasValue())
    {
        _setVorzoContext();
        int value = 0;
        if (vorzoGetConfigInt("nthreads", &value) < 1)
            throw VorzoPgError("build engine: can not read the setting nthreads: %s", vorzoGetError());
        _nthreads.set(value);
    }
    return _nthreads.get();
}

unsigned int VorzoPgBuildEngine::_configOid(VorzoPgConfig& config, const char* key)
{
    // A missing key gives 0 instead of an error.
    if (!config.settings.find(key))
        return 0;
    Array<char>& text = config.settings.at(key);
    return VorzoPgShadow::parseOid(text.ptr(), text.size());
}

void VorzoPgBuildEngine::_setConfigOid(VorzoPgConfig& config, const char* key, unsigned int oid)
{
    Array<char> text;
    VorzoPgCommon::formatText(text, "%u", oid);
    // The size counts the terminating zero, which is left out of the stored value: oid 16384 is
    // passed on as 5 bytes.
    config.setParameter(key, text.ptr(), text.size() - 1);
}

void VorzoPgBuildEngine::_warning(const char* text)
{
    // The text is passed as an argument, not as the format, so a percent sign in a quoted
    // structure message is printed as it stands.
    vorzo_pg::reportWarning("%s", text);
}

void VorzoPgBuildEngine::_warningFormat(const char* format, ...)
{
    POOLED_LOCAL(Array<char>, message);
    va_list args;
    va_start(args, format);
    try
    {
        VorzoPgCommon::formatText(message, format, args);
    }
    catch (...)
    {
        // va_end has to run on the failing path too, before the exception leaves the function.
        va_end(args);
        throw;
    }
    va_end(args);
    vorzo_pg::reportWarning("%s", message.ptr());
}

// A debug line must not stop a build, and an exception leaving a noexcept function would end the
// process, so failures to report are swallowed.
void VorzoPgBuildEngine::_debugBuilding(const char* what, const char* core, const char* relation) noexcept
{
    try
    {
        vorzo_pg::guarded<VorzoPgError>([&] { elog(DEBUG1, "vorzo: %s build: %s building '%s'", core, what, relation); },
                                        "internal error: can not report: %s");
    }
    catch (...)
    {
    }
}

// Packs the record's position into three 16-bit parts, high half of the section first. Section
// 70000 with structure 5 gives {1, 4464, 5}, as 70000 = 1 * 65536 + 4464. Only the low 16 bits of
// the structure index are kept.
void VorzoPgBuildEngine::_structureId(const VorzoPgFpData& record, uint16_t id[3])
{
    unsigned int section = (unsigned int)record.getSectionIdx();
    id[0] = (uint16_t)(section >> 16);
    id[1] = (uint16_t)(section & 0xFFFF);
    id[2] = (uint16_t)record.getStructureIdx();
}

int VorzoPgBuildEngine::_getNextRecordCb(void* context)
{
    VorzoPgBuildEngine* engine = (VorzoPgBuildEngine*)context;
    ObjArray<StructCache>& rows = *engine->_rowCache;
    if (engine->_nextRow >= rows.size())
        return 0;
    // The row's place in the cache becomes the record's id in the core, and the error callback and
    // _raiseRunFailure use that id to find the row's ctid again.
    int k = engine->_nextRow++;
    int length = 0;
    const char* bytes = rows[k].text->getText(length);
    vorzoSetIndexRecordData(k, bytes, length);
    return 1;
}

void VorzoPgBuildEngine::_processErrorCb(int id, void* context)
{
    VorzoPgBuildEngine* engine = (VorzoPgBuildEngine*)context;
    ObjArray<StructCache>& rows = *engine->_rowCache;
    int block = -1, offset = -1;
    if (id >= 0 && id < rows.size())
    {
        block = rows[id].blockNumber();
        offset = rows[id].offsetNumber();
    }
    POOLED_LOCAL(Array<char>, message);
    const char* prefix = engine->_singleRowTexts ? engine->_singleRowPrefix() : "build engine: error while processing record";
    VorzoPgCommon::formatText(message, "%s with ctid='(%d,%d)'::tid: %s", prefix, block, offset, vorzoGetWarning());
    _warning(message.ptr());
    try
    {
        // A rejected row counts as done as well. VorzoPgBuild stores rows in heap order and would
        // otherwise hold back every later row until the run ends.
        engine->_rowDone(id);
    }
    catch (Exception& e)
    {
        // The core stops the run at this failure; it is raised again once
        // the core has returned.
        engine->_keepCallbackFailure(e);
        throw;
    }
}

// Turns the core's error text into an exception that names the table row. With "bad atom ERROR ON
// id=7" the id is 7, the text is cut to "bad atom" and the ctid comes from rows[7]; without a
// usable id the message names no row.
void VorzoPgBuildEngine::_raiseRunFailure(ObjArray<StructCache>& rows, const char* label)
{
    static const char* const MARK = " ERROR ON id=";
    POOLED_LOCAL(Array<char>, text);
    text.readString(vorzoGetError(), true);
    int id = -1;
    // The core appends the mark: the last one is its own, whatever a
    // structure's message quoted before it.
    char* mark = nullptr;
    for (char* found = strstr(text.ptr(), MARK); found != nullptr; found = strstr(found + 1, MARK))
        mark = found;
    if (mark != nullptr)
    {
        const char* number = mark + strlen(MARK);
        VorzoPgTextReader reader(number, (int)strlen(number));
        try
        {
            id = reader.readInt();
        }
        catch (Exception&)
        {
            id = -1;
        }
        // The record's number in the run means nothing to the caller.
        *mark = 0;
    }
    if (id >= 0 && id < rows.size())
        throw vorzo_pg::coreFailure(VorzoPgError("%s: error while processing records with ctid='(%d,%d)'::tid: %s",
                                                 label, rows[id].blockNumber(), rows[id].offsetNumber(), text.ptr()));
    throw vorzo_pg::coreFailure(VorzoPgError("%s: error while processing records: %s", label, text.ptr()));
}

void VorzoPgBuildEngine::_keepCallbackFailure(Exception& e) noexcept
{
    // Only the first failure is kept, as a clone, because the caught exception ends with its
    // handler.
    if (_callbackFailure.get() == nullptr)
        _callbackFailure.reset(e.clone());
}

void VorzoPgBuildEngine::_raiseCallbackFailure()
{
    if (_callbackFailure.get() == nullptr)
        return;
    // Ownership leaves the member before the throw, so the same failure is not raised again by a
    // later call.
    AutoPtr<Exception> failure(_callbackFailure.release());
    failure->throwSelf();
}

void VorzoPgBuildEngine::_installCancelHandler()
{
    _setVorzoContext();
    vorzo_pg::installServerCancelHandler();
    _cancelHandler = true;
}

void VorzoPgBuildEngine::_removeCancelHandler() noexcept
{
    if (!_cancelHandler)
        return;
    _cancelHandler = false;
    _setVorzoContext();
    vorzo_pg::removeServerCancelHandler();
}

void VorzoPgBuildEngine::_setFingerprint(VorzoPgFpData& record, const char* fp, int length, int bits)
{
    // The bit count is cut to what the buffer holds: 64 bytes with 600 bits asked gives 512. A
    // negative length skips this limit, and a null fp is passed on with 0 bits.
    if (length >= 0 && bits > length * 8)
        bits = length * 8;
    record.setFingerPrints(fp, fp != nullptr ? bits : 0);
}
