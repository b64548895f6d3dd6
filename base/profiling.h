// Named timers and counters kept per session, with the call-site forms that
// time a scope or add a value under a label.
#pragma once

#include <atomic>

#include "base/array.h"
#include "base/exception.h"
#include "base/obj_array.h"
#include "base/os_sync.h"

namespace tarvic
{

class Output;

// Guards the label indices cached at the call sites.
extern OsLock _profiling_global_lock;
// Guards the label table.
extern OsLock _profiling_global_names_lock;

// The statistics of one session. Label names live in one process-wide table
// where each gets a stable index; every label keeps the statistics since the
// last reset and those since the last full reset.
class ProfilingSystem
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "Profiling system");

    struct Record
    {
        struct Data
        {
            unsigned long long count;
            unsigned long long value;
            unsigned long long maxValue;
            double squareSum;

            void reset();
            void add(unsigned long long added);
        };

        Data current;
        Data total;
        // 0 for a timer, 1 for a counter; the latest addition decides.
        int type;
    };

    ProfilingSystem();
    ~ProfilingSystem();

    // The calling thread's session's instance, created on first use.
    static ProfilingSystem& getInstance();
    // The index of the label; an absent name is appended when the flag is
    // set, otherwise -1 is returned.
    static int getNameIndex(const char* name, bool add_if_not_exists = false);

    void addTimer(int name_index, unsigned long long microseconds);
    // The value is widened with its sign and then taken as unsigned:
    // callers add non-negative values.
    void addCounter(int name_index, int value);
    // Clears the current statistics; with all also the session ones.
    void reset(bool all);
    // Writes the aligned statistics table: without all only the labels with
    // current calls, with it every label with session calls. Defined in the
    // stream library (tarvic_io), which holds the table output; a caller
    // links it anyway to have an Output.
    void getStatistics(Output& output, bool all = false);

    // The label getters register an absent name and create its record.
    float getLabelExecTime(const char* name, bool total = false);
    unsigned long long getLabelValue(const char* name, bool total = false);
    unsigned long long getLabelCallCount(const char* name, bool total = false);
    bool hasLabel(const char* name);

private:
    ProfilingSystem(const ProfilingSystem&) = delete;
    ProfilingSystem& operator=(const ProfilingSystem&) = delete;

    void _add(int name_index, unsigned long long value, int type);
    // A copy of the label's statistics; registers the name.
    Record::Data _labelData(const char* name, bool total);
    // With _lock held.
    void _ensureRecord(int name_index);

    static int _compareNames(int a, int b, void* context);

    static ObjArray<Array<char>> _names;

    ObjArray<Record> _records;
    Array<int> _sortedRecords;
    OsLock _lock;
};

// Times one call from construction to the first stop.
class _ProfilingTimer
{
public:
    explicit _ProfilingTimer(int name_index);
    // Stops a running timer; a failure to record the time drops it.
    ~_ProfilingTimer() noexcept;
    _ProfilingTimer(const _ProfilingTimer&) = delete;
    _ProfilingTimer& operator=(const _ProfilingTimer&) = delete;

    // Adds the elapsed time to the label and returns it; 0 once stopped.
    unsigned long long stop();
    // Microseconds so far while running, the measured time once stopped.
    unsigned long long getTime() const;
    float getTimeSec() const;

private:
    int _nameIndex;
    unsigned long long _start;
    unsigned long long _elapsed;
};

// The label index cached at a call site: resolved once under
// _profiling_global_lock, read without a lock afterwards. 0 also means "not
// looked up yet", so the label registered first is looked up every time.
int _profilingResolveNameIndex(std::atomic<int>& cached, const char* label);

inline int _profilingNameIndex(std::atomic<int>& cached, const char* label)
{
    int index = cached.load(std::memory_order_acquire);
    if (index != 0)
        return index;
    return _profilingResolveNameIndex(cached, label);
}

} // namespace tarvic

// Declares the timer variable on the label; it stops when it leaves scope.
#define profilingTimerStart(timer_var, label)                                                                                             \
    static std::atomic<int> timer_var##_name_index(0);                                                                                   \
    ::tarvic::_ProfilingTimer timer_var(::tarvic::_profilingNameIndex(timer_var##_name_index, label))

#define profilingTimerStop(timer_var) timer_var.stop()

// Adds through the session's instance with the given method, the label's
// index cached in a static of the statement's own block.
#define _profilingAdd(method, label, value)                                                                                               \
    do                                                                                                                                   \
    {                                                                                                                                    \
        static std::atomic<int> var_name_name_index(0);                                                                                  \
        int var_name_index_ = ::tarvic::_profilingNameIndex(var_name_name_index, label);                                                 \
        ::tarvic::ProfilingSystem::getInstance().method(var_name_index_, value);                                                         \
    } while (false)

#define profilingAddTime(label, microseconds) _profilingAdd(addTimer, label, microseconds)

#define profilingAddCount(label, value) _profilingAdd(addCounter, label, value)
