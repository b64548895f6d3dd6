// Per-session profiling statistics, the process-wide label table and the
// scope timer. The statistics table is printed by io/profiling_statistics.cpp.
#include "base/profiling.h"

#include <cstring>

#include "base/os_layer.h"
#include "base/tlscont.h"

namespace tarvic
{

// Built in this order at load and destroyed in reverse at exit.
OsLock _profiling_global_lock;
OsLock _profiling_global_names_lock;
ObjArray<Array<char>> ProfilingSystem::_names;
static _SessionLocalContainer<ProfilingSystem> TLSCONT__profiling_system;

void ProfilingSystem::Record::Data::reset()
{
    count = 0;
    value = 0;
    maxValue = 0;
    squareSum = 0;
}

void ProfilingSystem::Record::Data::add(unsigned long long added)
{
    count++;
    value += added;
    if (added >= maxValue)
        maxValue = added;
    squareSum += (double)added * (double)added;
}

ProfilingSystem::ProfilingSystem()
{
}

ProfilingSystem::~ProfilingSystem()
{
}

ProfilingSystem& ProfilingSystem::getInstance()
{
    return TLSCONT__profiling_system.getLocalCopy();
}

int ProfilingSystem::getNameIndex(const char* name, bool add_if_not_exists)
{
    OsLocker locker(_profiling_global_names_lock);
    for (int i = 0; i < _names.size(); i++)
        if (strcmp(_names[i].ptr(), name) == 0)
            return i;
    if (!add_if_not_exists)
        return -1;
    Array<char>& entry = _names.push();
    try
    {
        entry.copy(name, (int)strlen(name) + 1);
    }
    catch (...)
    {
        _names.pop();
        throw;
    }
    return _names.size() - 1;
}

// Records are value-initialized, so a new one starts with zero statistics.
void ProfilingSystem::_ensureRecord(int name_index)
{
    _records.expand(name_index + 1);
}

void ProfilingSystem::_add(int name_index, unsigned long long value, int type)
{
    OsLocker locker(_lock);
    _ensureRecord(name_index);
    Record& record = _records[name_index];
    record.type = type;
    record.current.add(value);
    record.total.add(value);
}

void ProfilingSystem::addTimer(int name_index, unsigned long long microseconds)
{
    _add(name_index, microseconds, 0);
}

void ProfilingSystem::addCounter(int name_index, int value)
{
    _add(name_index, (unsigned long long)(long long)value, 1);
}

void ProfilingSystem::reset(bool all)
{
    OsLocker locker(_lock);
    for (int i = 0; i < _records.size(); i++)
    {
        _records[i].current.reset();
        if (all)
            _records[i].total.reset();
    }
}

// The name is registered first, under the names lock alone, and the record
// is read under _lock: the names lock is never taken after _lock here.
ProfilingSystem::Record::Data ProfilingSystem::_labelData(const char* name, bool total)
{
    int index = getNameIndex(name, true);
    OsLocker locker(_lock);
    _ensureRecord(index);
    Record& record = _records[index];
    return total ? record.total : record.current;
}

float ProfilingSystem::getLabelExecTime(const char* name, bool total)
{
    return nanoHowManySeconds(_labelData(name, total).value);
}

unsigned long long ProfilingSystem::getLabelValue(const char* name, bool total)
{
    return _labelData(name, total).value;
}

unsigned long long ProfilingSystem::getLabelCallCount(const char* name, bool total)
{
    return _labelData(name, total).count;
}

bool ProfilingSystem::hasLabel(const char* name)
{
    int index = getNameIndex(name, false);
    if (index == -1)
        return false;
    OsLocker locker(_lock);
    return index < _records.size() && _records[index].total.count > 0;
}

int ProfilingSystem::_compareNames(int a, int b, void* /*context*/)
{
    return strcmp(_names[a].ptr(), _names[b].ptr());
}

_ProfilingTimer::_ProfilingTimer(int name_index) : _nameIndex(name_index), _start(nanoClock()), _elapsed(0)
{
}

_ProfilingTimer::~_ProfilingTimer() noexcept
{
    try
    {
        stop();
    }
    catch (...)
    {
    }
}

unsigned long long _ProfilingTimer::stop()
{
    if (_nameIndex == -1)
        return 0;
    _elapsed = nanoClock() - _start;
    int index = _nameIndex;
    // Marked stopped first: a failed addition drops the time rather than
    // adding it again at the next stop.
    _nameIndex = -1;
    ProfilingSystem::getInstance().addTimer(index, _elapsed);
    return _elapsed;
}

unsigned long long _ProfilingTimer::getTime() const
{
    if (_nameIndex == -1)
        return _elapsed;
    return nanoClock() - _start;
}

float _ProfilingTimer::getTimeSec() const
{
    return nanoHowManySeconds(getTime());
}

int _profilingResolveNameIndex(std::atomic<int>& cached, const char* label)
{
    OsLocker locker(_profiling_global_lock);
    int index = cached.load(std::memory_order_relaxed);
    if (index == 0)
    {
        // The session's instance exists before its first addition.
        ProfilingSystem::getInstance();
        index = ProfilingSystem::getNameIndex(label, true);
        cached.store(index, std::memory_order_release);
    }
    return index;
}

} // namespace tarvic
