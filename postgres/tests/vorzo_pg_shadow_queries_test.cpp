// The statements of exact, tautomer, gross formula and mass scans over the
// shadow tables: their text and the values bound to it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pg_core/vorzo_pg_shadow_queries.h"

using namespace tarvic;
using vorzo_pg::QueryComponent;

namespace
{
// The statement's text, then " | " and its values in order (int4 as is, a
// real with a trailing 'r', a text in single quotes).
std::string shown(const VorzoPgBoundStatement& statement)
{
    std::string out = statement.text();
    for (int i = 0; i < statement.count(); i++)
    {
        out += i == 0 ? " | " : ", ";
        switch (statement.kind(i))
        {
        case VorzoPgBoundStatement::INT4:
            out += std::to_string(statement.int4(i));
            break;
        case VorzoPgBoundStatement::FLOAT4:
            out += std::isinf(statement.float4(i)) ? (statement.float4(i) > 0 ? "inf" : "-inf")
                                                   : std::to_string(statement.float4(i));
            out += "r";
            break;
        default:
            out += "'" + std::string(statement.textValue(i)) + "'";
            break;
        }
    }
    return out;
}

std::string exact(std::vector<QueryComponent> components, bool component_matching)
{
    VorzoPgBoundStatement out;
    vorzo_pg::exactStatement("s.\"i_shadow\"", "s.\"i_shadow_hash\"", components.data(), (int)components.size(),
                             component_matching, out);
    return shown(out);
}

std::string mass(bool have_min, float min_bound, bool have_max, float max_bound)
{
    VorzoPgBoundStatement out;
    vorzo_pg::massStatement("s.\"i_shadow\"", have_min, min_bound, have_max, max_bound, out);
    return shown(out);
}

std::string gross(const char* conditions)
{
    VorzoPgBoundStatement out;
    if (!vorzo_pg::grossStatement("s.\"i_shadow\"", conditions, out))
        return "refused";
    return shown(out);
}
} // namespace

TEST(ShadowQueries, ExactStatement)
{
    EXPECT_EQ("SELECT sh.b_id FROM s.\"i_shadow\" sh, s.\"i_shadow_hash\" t0, s.\"i_shadow_hash\" t1 WHERE "
              "sh.b_id = t0.b_id AND t0.b_id = t1.b_id AND t0.ex_hash = $1 AND t1.ex_hash = $2 AND t0.f_count = $3 "
              "AND t1.f_count = $4 AND sh.fragments = $5 | 17, -2, 1, 2, 3",
              exact({{17, 1}, {0xFFFFFFFEu, 2}}, false));
    // Component matching: counts are lower bounds and further components
    // are allowed.
    EXPECT_EQ("SELECT sh.b_id FROM s.\"i_shadow\" sh, s.\"i_shadow_hash\" t0 WHERE sh.b_id = t0.b_id AND "
              "t0.ex_hash = $1 AND t0.f_count >= $2 | 5, 2",
              exact({{5, 2}}, true));
    // A high-bit hash is bound as the negative integer it is stored as.
    EXPECT_EQ(-2147483647, vorzo_pg::signedHash(0x80000001u));
}

TEST(ShadowQueries, ExactStatementOfSevenComponentsJoinsFive)
{
    std::vector<QueryComponent> seven;
    for (int i = 0; i < 7; i++)
        seven.push_back({(unsigned)(100 + i), 1});
    std::string statement = exact(seven, false);
    EXPECT_NE(std::string::npos, statement.find("s.\"i_shadow_hash\" t4 WHERE"));
    EXPECT_EQ(std::string::npos, statement.find("t5"));
    EXPECT_EQ(std::string::npos, statement.find("105"));
    // The fragment count is that of all seven.
    EXPECT_NE(std::string::npos, statement.find("AND sh.fragments = $11 | 100, 101, 102, 103, 104, 1, 1, 1, 1, 1, 7"))
        << statement;
}

// A query without heavy-atom components: without component matching only
// the fragment count, with it no condition (the core decides every row).
TEST(ShadowQueries, ExactStatementWithoutComponents)
{
    EXPECT_EQ("SELECT sh.b_id FROM s.\"i_shadow\" sh WHERE sh.fragments = $1 | 0", exact({}, false));
    EXPECT_EQ("SELECT sh.b_id FROM s.\"i_shadow\" sh", exact({}, true));
}

// Regression: a bound that reads as infinity was written into the text as
// "inf", which the server took for a column name.
TEST(ShadowQueries, MassStatement)
{
    EXPECT_EQ("SELECT b_id FROM s.\"i_shadow\" WHERE mass > $1 AND mass < $2 | 100.000000r, 200.000000r",
              mass(true, 100, true, 200));
    EXPECT_EQ("SELECT b_id FROM s.\"i_shadow\" WHERE mass < $1 | 200.000000r", mass(false, 0, true, 200));
    EXPECT_EQ("SELECT b_id FROM s.\"i_shadow\" WHERE mass > $1 | 46.500000r", mass(true, 46.5f, false, 0));
    EXPECT_EQ("SELECT b_id FROM s.\"i_shadow\" WHERE mass > $1 AND mass < $2 | -infr, infr",
              mass(true, -INFINITY, true, INFINITY));
}

TEST(ShadowQueries, TautomerStatement)
{
    VorzoPgBoundStatement out;
    vorzo_pg::tautomerStatement("s.\"i_shadow\"", "C6 O_%\\", out);
    EXPECT_EQ("SELECT b_id FROM s.\"i_shadow\" WHERE gross = $1 OR gross LIKE $2 | 'C6 O_%\\', 'C6 O\\_\\%\\\\ H%'",
              shown(out));
}

// The core's condition texts become bound values; anything else is refused
// rather than run.
TEST(ShadowQueries, GrossStatement)
{
    struct Case
    {
        const char* conditions;
        const char* expected;
    } cases[] = {
        {"", "SELECT b_id, gross FROM s.\"i_shadow\""},
        {"gross = 'C6 H6'", "SELECT b_id, gross FROM s.\"i_shadow\" WHERE gross = $1 | 'C6 H6'"},
        {"cnt_C >= 6 AND cnt_H >= 6",
         "SELECT b_id, gross FROM s.\"i_shadow\" WHERE cnt_c >= $1 AND cnt_h >= $2 | 6, 6"},
        {"cnt_C <= 2 AND cnt_N <= 0 AND cnt_O <= 1 AND cnt_P <= 0 AND cnt_S <= 0 AND cnt_H <= 6",
         "SELECT b_id, gross FROM s.\"i_shadow\" WHERE cnt_c <= $1 AND cnt_n <= $2 AND cnt_o <= $3 AND cnt_p <= $4 "
         "AND cnt_s <= $5 AND cnt_h <= $6 | 2, 0, 1, 0, 0, 6"},
        {"gross = 'C6' OR 1=1", "refused"},
        {"gross = 'C6'; DROP TABLE t; '", "refused"},
        {"cnt_X >= 1", "refused"},
        {"cnt_C >= 1; DROP TABLE t", "refused"},
        {"cnt_C >= 1 OR 1 = 1", "refused"},
        {"cnt_C >= x", "refused"},
        {"cnt_C >= 99999999999", "refused"},
        {"cnt_C >= 1 AND ", "refused"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.conditions);
        EXPECT_EQ(c.expected, gross(c.conditions));
    }
}
