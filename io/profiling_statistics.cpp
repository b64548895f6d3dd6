// The statistics table of ProfilingSystem. It lives in the stream library
// because it prints through SmartTableOutput; the rest of the profiling
// system is in base/profiling.cpp, which the thread pool of base/ uses.
#include <cmath>
#include <cstring>

#include "base/os_layer.h"
#include "base/profiling.h"
#include "io/output.h"
#include "io/smart_table_output.h"

namespace tarvic
{

namespace
{

// Rounding can make the radicand slightly negative for equal large values;
// the deviation is then 0.
double clampedVariance(double variance)
{
    // Without the clamp sqrt() would give NaN, and that would be printed in the table.
    return variance < 0 ? 0 : variance;
}

void printTimerCells(Output& output, const ProfilingSystem::Record::Data& data)
{
    // Keeps the divisions by count away from zero. The four tabs still make five cells, so the
    // columns stay aligned.
    if (data.count == 0)
    {
        output.printf("-\t0\t\t\t");
        return;
    }
    double mean = (double)data.value / (double)data.count;
    // Mean of the squares less the square of the mean: samples 2 and 4 give 20 / 2 - 9 = 1, so the
    // deviation is 1.
    double deviation = sqrt(clampedVariance(data.squareSum / (double)data.count - mean * mean));
    float total_seconds = nanoHowManySeconds(data.value);
    float average_ms = nanoHowManySeconds(data.value / data.count) * 1000.0f;
    float deviation_ms = nanoHowManySeconds((unsigned long long)deviation) * 1000.0f;
    float max_ms = nanoHowManySeconds(data.maxValue) * 1000.0f;
    output.printf("%0.2fs\t%0.0lf\t%0.1fms\t%0.1lfms\t%0.1fms", total_seconds, (double)data.count, average_ms,
                  (double)deviation_ms, max_ms);
}

void printCounterCells(Output& output, const ProfilingSystem::Record::Data& data)
{
    if (data.count == 0)
    {
        output.printf("-\t0\t\t\t");
        return;
    }
    float average = (float)data.value / (float)data.count;
    float average_square = average * average;
    double deviation = sqrt(clampedVariance(data.squareSum / (double)data.count - average_square));
    output.printf("%0.0lf\t%0.0lf\t%0.1f\t%0.1lf\t%0.0lf", (double)data.value, (double)data.count, average, deviation,
                  (double)data.maxValue);
}

void printCells(Output& output, const ProfilingSystem::Record::Data& data, int type)
{
    // Type 0 is a timer, shown in seconds and milliseconds; any other type prints as plain
    // numbers. Both print five cells with no tab or newline after the last, which the caller adds.
    if (type == 0)
        printTimerCells(output, data);
    else
        printCounterCells(output, data);
}

} // namespace

void ProfilingSystem::getStatistics(Output& output, bool all)
{
    // Both locks are held until the return, so the printing runs under them too. Code that takes
    // both must keep this order, or two threads could deadlock.
    OsLocker locker(_lock);
    OsLocker names_locker(_profiling_global_names_lock);

    // Holds indexes into _records, each once, and only the new ones are added: with 3 sorted and 5
    // records, 3 and 4 are pushed. The sort then places them.
    for (int i = _sortedRecords.size(); i < _records.size(); i++)
        _sortedRecords.push(i);
    _sortedRecords.qsort(_compareNames, nullptr);

    SmartTableOutput table(output, true);
    table.setLineFormat("|c|5c|5c|");
    table.printHLine();
    table.printf("Name\tStatistics\t\t\t\t\tSession statistics\t\t\t\t\n");
    table.setLineFormat("|l|ccccc|ccccc|");
    table.printf("\ttotal\tcount\tavg.\tst.dev.\tmax\ttotal\tcount\tavg.\tst.dev.\tmax\n");
    table.printHLine();
    table.setLineFormat("|l|rrrrr|rrrrr|");

    for (int i = 0; i < _sortedRecords.size(); i++)
    {
        int index = _sortedRecords[i];
        const Record& record = _records[index];
        // Records that never counted anything are left out even when all is set; all only brings
        // back those with an empty current part, shown with a dash.
        if (record.total.count == 0)
            continue;
        if (!all && record.current.count == 0)
            continue;
        // A row is the name and twice five cells, 11 in all, to match the line format. current
        // fills the cells under "Statistics", total those under "Session statistics".
        table.printf("%s\t", _names[index].ptr());
        printCells(table, record.current, record.type);
        table.printf("\t");
        printCells(table, record.total, record.type);
        table.printf("\n");
    }

    table.printHLine();
    table.flush();
}

} // namespace tarvic
