// The profiling statistics table: header, row order, selection and cells.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/profiling.h"
#include "base/tlscont.h"
#include "io/output.h"

using namespace tarvic;

namespace
{
    // Comparing words rather than raw text keeps the tests independent of column widths and
    // padding.
    typedef std::vector<std::string> Words;

    // A table line cut at its "|" separators; each part split into its
    // blank-separated words, so that empty cells leave no word.
    std::vector<Words> splitLine(const std::string& line)
    {
        std::vector<Words> parts;
        std::string part;
        std::istringstream cut(line);
        // The leading "|" gives an empty part 0, so the name is part 1, the statistics part 2 and
        // the session statistics part 3. The closing "|" adds no part, because getline() fails
        // when nothing is left: "|a|b|c|" gives 4 parts.
        while (std::getline(cut, part, '|'))
        {
            std::istringstream words(part);
            Words w;
            std::string word;
            while (words >> word)
                w.push_back(word);
            parts.push_back(w);
        }
        return parts;
    }

    class ProfilingTable : public ::testing::Test
    {
    protected:
        // The profiling data are reached through a shared instance and can outlive a test. A new
        // session id gives an empty table: Header relies on this when it expects no label rows.
        void SetUp() override
        {
            _SIDManager& sid = _SIDManager::getInst();
            sid.setSessionId(sid.allocSessionId());
        }

        ProfilingSystem& prof()
        {
            return ProfilingSystem::getInstance();
        }

        std::vector<std::string> lines(bool all)
        {
            Array<char> text;
            {
                ArrayOutput output(text);
                prof().getStatistics(output, all);
            }
            std::vector<std::string> result;
            // ArrayOutput writes no terminating zero, so the length must be passed.
            std::istringstream cut(std::string(text.ptr(), text.size()));
            std::string line;
            while (std::getline(cut, line))
                result.push_back(line);
            return result;
        }

        // The label rows: the lines after the two header lines and their rules.
        std::vector<std::vector<Words>> rows(bool all)
        {
            std::vector<std::vector<Words>> result;
            std::vector<std::string> all_lines = lines(all);
            // The last line is the closing rule and is left out. An empty table has 5 lines, so
            // the loop does not start. Adding 1 on the left avoids the wrap-around of size() - 1
            // when there are no lines.
            for (size_t i = 4; i + 1 < all_lines.size(); i++)
                result.push_back(splitLine(all_lines[i]));
            return result;
        }

        void addTimes(const char* label, const std::vector<unsigned long long>& values)
        {
            // Times are in microseconds: Cells expects an average of 2000 to print as "2.0ms".
            int index = ProfilingSystem::getNameIndex(label, true);
            for (unsigned long long v : values)
                prof().addTimer(index, v);
        }

        void addCounts(const char* label, const std::vector<unsigned long long>& values)
        {
            int index = ProfilingSystem::getNameIndex(label, true);
            // The common value type lets CellCase feed both helpers, but a count has to fit in an
            // int.
            for (unsigned long long v : values)
                prof().addCounter(index, (int)v);
        }
    };

    struct CellCase
    {
        const char* name;
        bool timer;
        std::vector<unsigned long long> values;
        Words cells;
    };
} // namespace

TEST_F(ProfilingTable, Header)
{
    std::vector<std::string> table = lines(true);
    // A rule, two title lines, a rule and the closing rule, with no label rows between the last
    // two.
    ASSERT_EQ(5u, table.size());
    EXPECT_EQ(std::string::npos, table[0].find_first_not_of("|-"));
    EXPECT_EQ(table[0], table[3]);
    EXPECT_EQ(table[0], table[4]);

    std::vector<Words> titles = splitLine(table[1]);
    ASSERT_EQ(4u, titles.size());
    EXPECT_EQ(Words({"Name"}), titles[1]);
    EXPECT_EQ(Words({"Statistics"}), titles[2]);
    EXPECT_EQ(Words({"Session", "statistics"}), titles[3]);

    Words columns = {"total", "count", "avg.", "st.dev.", "max"};
    std::vector<Words> names = splitLine(table[2]);
    ASSERT_EQ(4u, names.size());
    EXPECT_EQ(Words(), names[1]);
    EXPECT_EQ(columns, names[2]);
    EXPECT_EQ(columns, names[3]);
}

TEST_F(ProfilingTable, Cells)
{
    // The deviation divides by the count, not by the count less 1: for 1000, 2000, 3000 it is
    // sqrt(14000000 / 3 - 2000 * 2000) = 816, shown as "0.8ms". The total, 0.006 s, rounds to
    // "0.01s". The average of the large counts shows single precision, where 123456789 becomes
    // 123456792.
    const CellCase cases[] = {
        {"timer", true, {1000, 2000, 3000}, {"0.01s", "3", "2.0ms", "0.8ms", "3.0ms"}},
        {"counter", false, {2, 4}, {"6", "2", "3.0", "1.0", "4"}},
        {"equal large times", true, {123456789, 123456789, 123456789}, {"370.37s", "3", "123456.8ms", "0.0ms", "123456.8ms"}},
        // The radicands of these two round below zero (see below): the
        // deviation is 0, not "nan".
        {"equal large times, rounded below zero",
         true,
         {100000002, 100000002, 100000002, 100000002, 100000002, 100000002},
         {"600.00s", "6", "100000.0ms", "0.0ms", "100000.0ms"}},
        {"equal large counts", false, {123456789, 123456789, 123456789}, {"370370367", "3", "123456792.0", "0.0", "123456789"}},
    };
    for (const CellCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A further session for each case, so that rows of the earlier cases do not show up and
        // the table has one row.
        SetUp();
        std::string label = std::string("profiling_table.") + c.name;
        if (c.timer)
            addTimes(label.c_str(), c.values);
        else
            addCounts(label.c_str(), c.values);

        std::vector<std::vector<Words>> table = rows(false);
        ASSERT_EQ(1u, table.size());
        ASSERT_EQ(4u, table[0].size());
        EXPECT_EQ(c.cells, table[0][2]);
        // Nothing was reset since the session began, so both column groups must agree.
        EXPECT_EQ(c.cells, table[0][3]);
    }
}

// The clamped cases above do round below zero: the timer radicand in
// double precision, the counter one with the average squared in single.
TEST(ProfilingVariance, EqualLargeValuesRoundBelowZero)
{
    // Each square, 10000000400000004, is exact, but above 2^55 doubles lie 8 apart, so the fifth
    // and the sixth addition each lose 4. A sixth of the sum then rounds to 10000000400000002,
    // which is 2 below the square of the mean.
    double time = 100000002, time_square_sum = 0;
    for (int i = 0; i < 6; i++)
        time_square_sum += time * time;
    double time_mean = time * 6 / 6;
    EXPECT_EQ(-2.0, time_square_sum / 6 - time_mean * time_mean);

    double count = 123456789, count_square_sum = 0;
    for (int i = 0; i < 3; i++)
        count_square_sum += count * count;
    // Floats of this size lie 8 apart, so the mean becomes 123456792, which is 3 too large. Its
    // square exceeds the mean of the squares by about 7e8.
    float count_mean = (float)(count * 3) / 3.0f;
    float count_mean_square = count_mean * count_mean;
    EXPECT_LT(count_square_sum / 3 - count_mean_square, 0.0);
}

TEST_F(ProfilingTable, RowsInByteOrderOfNames)
{
    const char* labels[] = {"vorzo_pg.insert", "match.cmf", "vorzo_pg.flush", "Update positions"};
    for (const char* label : labels)
        addTimes(label, {10});

    // In byte order upper case comes first: 'U' is 0x55, 'm' is 0x6d. The labels were added in
    // another order.
    std::vector<std::vector<Words>> table = rows(false);
    ASSERT_EQ(4u, table.size());
    std::vector<Words> names;
    for (const std::vector<Words>& row : table)
        names.push_back(row[1]);
    EXPECT_EQ(std::vector<Words>({{"Update", "positions"}, {"match.cmf"}, {"vorzo_pg.flush"}, {"vorzo_pg.insert"}}),
              names);

    // A label added later takes its place in the order.
    addTimes("layout.find-pattern", {10});
    table = rows(false);
    ASSERT_EQ(5u, table.size());
    EXPECT_EQ(Words({"layout.find-pattern"}), table[1][1]);
}

TEST_F(ProfilingTable, SelectionOfLabels)
{
    // One label gets a value, one is only registered and one only queried. The last two must not
    // get a row in either selection.
    addCounts("profiling_table.kept", {5});
    ProfilingSystem::getNameIndex("profiling_table.registered_only", true);
    prof().getLabelCallCount("profiling_table.asked_only");
    // The argument false clears the statistics but keeps those of the session, so the label is
    // then listed only when all rows are asked for.
    prof().reset(false);

    EXPECT_TRUE(rows(false).empty());
    std::vector<std::vector<Words>> table = rows(true);
    ASSERT_EQ(1u, table.size());
    EXPECT_EQ(Words({"profiling_table.kept"}), table[0][1]);
    // Without values the total is "-", the count is "0" and the other three cells are blank.
    EXPECT_EQ(Words({"-", "0"}), table[0][2]);
    EXPECT_EQ(Words({"5", "1", "5.0", "0.0", "5"}), table[0][3]);

    // A full reset removes it from both tables.
    prof().reset(true);
    EXPECT_TRUE(rows(true).empty());
}
