// Test helper: a clock for the time limits that moves only when it is read,
// so that a limit runs out after a count of polls (each poll of a limit reads
// the clock once) whatever the machine's speed or load. Each thread has a
// time of its own, which every read on that thread moves on by a fixed step:
// a clock started and polled on one thread (a call's limit, the limit of a
// record on a worker) sees only that thread's reads. A clock started on one
// thread and read on another means nothing under it.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/os_layer.h"

namespace tarvic
{
namespace test
{

class PollClock
{
public:
    // Installs the clock for the life of the object: every read moves the
    // reading thread's time on by step_ms milliseconds (0: time stands
    // still but for advance).
    explicit PollClock(int step_ms) : _saved(_os_clock.load())
    {
        stepUs().store((uint64_t)step_ms * 1000);
        _os_clock.store(read);
    }
    ~PollClock()
    {
        _os_clock.store(_saved);
    }
    PollClock(const PollClock&) = delete;
    PollClock& operator=(const PollClock&) = delete;

    // Moves the calling thread's time on without a read.
    static void advance(int ms)
    {
        now() += (uint64_t)ms * 1000;
    }

private:
    static std::atomic<uint64_t>& stepUs()
    {
        static std::atomic<uint64_t> step(0);
        return step;
    }
    static uint64_t& now()
    {
        // Far from 0, which some clocks of the core take for "not started".
        thread_local uint64_t time = 1000000000000ULL;
        return time;
    }
    static uint64_t read()
    {
        return now() += stepUs().load();
    }

    OsClockFunc _saved;
};

} // namespace test
} // namespace tarvic
