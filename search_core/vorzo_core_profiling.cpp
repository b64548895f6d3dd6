// Profiling and memory-check functions of the core's C interface: the
// session's timers and counters read, reset and fed by the caller, and a test
// block allocated and freed in the session.
#include <cstdlib>
#include <exception>

#include "base/os_layer.h"
#include "base/profiling.h"
#include "io/output.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;
using vorzo_core::VorzoCore;
using vorzo_core::VorzoError;
using vorzo_core::vorzoFrame;

namespace
{
const char* checkedLabel(const char* label)
{
    if (label == nullptr)
        throw VorzoError("profiling label is null");
    return label;
}

// The unframed calls have no failure value: whatever goes wrong (a null
// label, no memory for a new label) drops the addition, since nothing may
// leave a C function.
template <typename Body>
void unframed(Body&& body) noexcept
{
    try
    {
        body();
    }
    catch (...)
    {
    }
}
} // namespace

extern "C" void vorzoProfilingReset(int whole_session)
{
    unframed([whole_session]() { ProfilingSystem::getInstance().reset(whole_session != 0); });
}

extern "C" const char* vorzoProfilingGetStatistics(int print_all)
{
    return vorzoFrame<const char*>("<unknown>", [print_all](VorzoCore& self) {
        ArrayOutput output(self.buffer);
        ProfilingSystem::getInstance().getStatistics(output, print_all != 0);
        output.writeChar(0);
        return (const char*)self.buffer.ptr();
    });
}

extern "C" float vorzoProfilingGetTime(const char* label, int whole_session)
{
    return vorzoFrame(-1.0f, [label, whole_session](VorzoCore&) {
        return ProfilingSystem::getInstance().getLabelExecTime(checkedLabel(label), whole_session != 0);
    });
}

extern "C" unsigned long long vorzoProfilingGetValue(const char* label, int whole_session)
{
    return vorzoFrame(~0ULL, [label, whole_session](VorzoCore&) {
        return ProfilingSystem::getInstance().getLabelValue(checkedLabel(label), whole_session != 0);
    });
}

extern "C" unsigned long long vorzoProfilingGetCount(const char* label, int whole_session)
{
    return vorzoFrame(~0ULL, [label, whole_session](VorzoCore&) {
        return ProfilingSystem::getInstance().getLabelCallCount(checkedLabel(label), whole_session != 0);
    });
}

extern "C" void vorzoProfIncTimer(const char* label, unsigned long long elapsed)
{
    unframed([label, elapsed]() {
        int index = ProfilingSystem::getNameIndex(checkedLabel(label), true);
        ProfilingSystem::getInstance().addTimer(index, elapsed);
    });
}

extern "C" void vorzoProfIncCounter(const char* label, int value)
{
    unframed([label, value]() {
        int index = ProfilingSystem::getNameIndex(checkedLabel(label), true);
        ProfilingSystem::getInstance().addCounter(index, value);
    });
}

extern "C" unsigned long long vorzoProfNanoClock(void)
{
    return nanoClock();
}

extern "C" int vorzoCheckMemoryAllocate(int size)
{
    return vorzoFrame(-1, [size](VorzoCore& self) {
        // The block of an earlier call without a free is released here: the
        // pointer is the only one to it, and a backend calling this again
        // and again would otherwise lose a block each time.
        std::free(self.test_ptr);
        self.test_ptr = nullptr;
        try
        {
            // A negative size widens to a size no allocation can give.
            unsigned char* block = static_cast<unsigned char*>(std::malloc((size_t)(long long)size));
            if (block == nullptr)
            {
                // Reported without the core's prefix and without the
                // handler, like the standard-library failures below.
                self.setError("self.test_ptr == 0");
                return -1;
            }
            for (int i = 0; i < size; i++)
                block[i] = (unsigned char)(i % 256);
            self.test_ptr = block;
            return 1;
        }
        catch (std::exception& e)
        {
            self.setError(e.what());
            return -1;
        }
    });
}

extern "C" int vorzoCheckMemoryFree(void)
{
    return vorzoFrame(-1, [](VorzoCore& self) {
        std::free(self.test_ptr);
        self.test_ptr = nullptr;
        return 1;
    });
}
