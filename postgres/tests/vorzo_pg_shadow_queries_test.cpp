// The statements of exact and mass scans over the shadow tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pg_core/vorzo_pg_shadow_queries.h"

using namespace tarvic;
using vorzo_pg::QueryComponent;

namespace
{
std::string exact(std::vector<QueryComponent> components, bool component_matching)
{
    Array<char> out;
    vorzo_pg::exactStatement("s.\"i_shadow\"", "s.\"i_shadow_hash\"", components.data(), (int)components.size(),
                             component_matching, out);
    return out.ptr();
}

std::string mass(bool have_min, float min_bound, bool have_max, float max_bound)
{
    Array<char> out;
    vorzo_pg::massStatement("s.\"i_shadow\"", have_min, min_bound, have_max, max_bound, out);
    return out.ptr();
}
} // namespace

TEST(ShadowQueries, ExactStatement)
{
    EXPECT_EQ("SELECT sh.b_id FROM s.\"i_shadow\" sh, s.\"i_shadow_hash\" t0, s.\"i_shadow_hash\" t1 WHERE "
              "sh.b_id = t0.b_id AND t0.b_id = t1.b_id AND t0.ex_hash = 17 AND t1.ex_hash = -2 AND t0.f_count = 1 "
              "AND t1.f_count = 2 AND sh.fragments = 3",
              exact({{17, 1}, {0xFFFFFFFEu, 2}}, false));
    // Component matching: counts are lower bounds and further components
    // are allowed.
    EXPECT_EQ("SELECT sh.b_id FROM s.\"i_shadow\" sh, s.\"i_shadow_hash\" t0 WHERE sh.b_id = t0.b_id AND "
              "t0.ex_hash = 5 AND t0.f_count >= 2",
              exact({{5, 2}}, true));
    // A high-bit hash is written as the negative integer it is stored as.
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
    EXPECT_EQ(std::string::npos, statement.find("ex_hash = 105"));
    // The fragment count is that of all seven.
    EXPECT_NE(std::string::npos, statement.find("AND sh.fragments = 7"));
}

// A query without heavy-atom components: without component matching only
// the fragment count, with it no condition (the core decides every row).
TEST(ShadowQueries, ExactStatementWithoutComponents)
{
    EXPECT_EQ("SELECT sh.b_id FROM s.\"i_shadow\" sh WHERE sh.fragments = 0", exact({}, false));
    EXPECT_EQ("SELECT sh.b_id FROM s.\"i_shadow\" sh", exact({}, true));
}

TEST(ShadowQueries, MassStatement)
{
    EXPECT_EQ("SELECT b_id FROM s.\"i_shadow\" WHERE mass > 100.000000::real AND mass < 200.000000::real",
              mass(true, 100, true, 200));
    EXPECT_EQ("SELECT b_id FROM s.\"i_shadow\" WHERE mass < 200.000000::real", mass(false, 0, true, 200));
    EXPECT_EQ("SELECT b_id FROM s.\"i_shadow\" WHERE mass > 46.500000::real", mass(true, 46.5f, false, 0));
}
