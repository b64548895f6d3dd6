// Rate of POOLED_LOCAL borrows on one declaration, with 1, 4, 8 and 16
// threads borrowing at once, in borrows per second over all threads.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "base/reusable_variables_pool.h"

using namespace tarvic;

namespace
{
    // Counts how many borrows a group of threads completes in about one second. Each worker calls
    // borrowOnce in batches until main raises the stop flag, then adds its own totals to the
    // shared ones. Main reads those totals only after joining the workers.
    typedef Array<int> IntArray;

    int borrowOnce(int value)
    {
        POOLED_LOCAL(IntArray, buf);
        buf.push(value);
        return buf.size();
    }
} // namespace

int main()
{
    typedef std::chrono::steady_clock Clock;
    const int per_round = 10000;
    for (int threads : {1, 4, 8, 16})
    {
        std::atomic<bool> stop{false};
        std::atomic<long long> borrows{0}, checksum{0};
        std::vector<std::thread> workers;
        Clock::time_point start = Clock::now();
        for (int t = 0; t < threads; t++)
            workers.emplace_back([&] {
                long long mine = 0, sum = 0;
                // The flag is read once per 10000 borrows, which keeps its cost out of the figure.
                // Relaxed order is enough because the flag passes no other data.
                while (!stop.load(std::memory_order_relaxed))
                {
                    for (int i = 0; i < per_round; i++)
                        sum += borrowOnce(i);
                    mine += per_round;
                }
                // Adding once at the end keeps the threads from contending for these counters
                // while they borrow.
                borrows += mine;
                checksum += sum;
            });
        std::this_thread::sleep_for(std::chrono::seconds(1));
        stop = true;
        for (std::thread& w : workers)
            w.join();
        // The time is taken after the joins, since workers finish their current batch after the
        // stop.
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        printf("POOLED_LOCAL, %2d thread(s): %.3g borrows/s (checksum %lld)\n", threads, borrows / seconds,
               checksum.load());
    }
    return 0;
}
