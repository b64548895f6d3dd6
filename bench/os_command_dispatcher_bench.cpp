// Rate of trivial commands through the command dispatcher with 1, 4, 8 and
// 16 workers, in commands per second, for both result orders.
#include <chrono>
#include <cstdio>
#include <initializer_list>

#include "base/os_command_dispatcher.h"

using namespace tarvic;

namespace
{
    // Measures what the dispatcher itself costs, by giving its workers almost nothing to do.
    // SumDispatcher hands out the numbers from 0 up to its total, a SumCommand doubles one number
    // into a SumResult, and the dispatcher adds the results up. The sum does not depend on the
    // order of the results, so every line printed should show the same checksum: for 10000
    // commands, 9999 * 10000 = 99990000.
    struct SumResult : OsCommandResult
    {
        long long value = 0;
    };

    struct SumCommand : OsCommand
    {
        int input = 0;
        void execute(OsCommandResult& result) override
        {
            static_cast<SumResult&>(result).value = input * 2;
        }
    };

    class SumDispatcher : public OsCommandDispatcher
    {
    public:
        SumDispatcher(int result_order, int total) : OsCommandDispatcher(result_order, true), _total(total)
        {
        }

        long long sum = 0;

    protected:
        OsCommand* _allocateCommand() override
        {
            return new SumCommand();
        }
        OsCommandResult* _allocateResult() override
        {
            return new SumResult();
        }
        bool _setupCommand(OsCommand& command) override
        {
            // Returning false ends the supply. _produced is not set back, so a dispatcher object
            // is good for one run, and main makes a new one for each.
            if (_produced == _total)
                return false;
            static_cast<SumCommand&>(command).input = _produced++;
            return true;
        }
        void _handleResult(OsCommandResult& result) override
        {
            // The addition takes no lock and relies on results being handled one at a time.
            sum += static_cast<SumResult&>(result).value;
        }

    private:
        int _total;
        int _produced = 0;
    };
} // namespace

int main()
{
    typedef std::chrono::steady_clock Clock;
    const int commands = 10000;
    for (int order = 0; order <= 1; order++)
        for (int workers : {1, 4, 8, 16})
        {
            SumDispatcher dispatcher(order, commands);
            Clock::time_point start = Clock::now();
            dispatcher.run(workers);
            double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            printf("%s order, %2d worker(s): %.3g commands/s (checksum %lld)\n", order == 0 ? "arrival" : "command",
                   workers, commands / seconds, dispatcher.sum);
        }
    return 0;
}
