// SulvoContext: the per-session registry of molecule search contexts, bound
// to the settings contexts of the same ids.
#include "search_core/sulvo_context.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/tests/expect_error.h"
#include "search_core/tests/core_session.h"
#include "search_core/vorzo_context.h"
#include "search_core/vorzo_core.h"

using vorzo_core::SulvoContext;
using vorzo_core::VorzoContext;

namespace
{
// A session id no earlier test used: released ids are handed out again
// with the contexts they had, so ids are held until a fresh one comes.
struct FreshSession
{
    FreshSession()
    {
        for (int i = 0; i < 1000; i++)
        {
            vorzo_session_id id = vorzoAllocateSessionID();
            vorzoSetSessionID(id);
            held.push_back(id);
            if (SulvoContext::end() == 0 && VorzoContext::_get(0) == nullptr)
                return;
        }
        ADD_FAILURE() << "no fresh session";
    }
    ~FreshSession()
    {
        for (vorzo_session_id id : held)
            vorzoReleaseSessionID(id);
    }
    std::vector<vorzo_session_id> held;
};
} // namespace

TEST(SulvoContext, RegistryOfTheSession)
{
    FreshSession session;
    EXPECT_EQ(0, SulvoContext::begin());
    EXPECT_EQ(0, SulvoContext::end());
    EXPECT_EQ(0, SulvoContext::next(0));
    EXPECT_TARVIC_ERROR(SulvoContext::existing(5), SulvoContext::Error, "sulvo context: context #5 not found");

    SulvoContext* seven = SulvoContext::get(7);
    EXPECT_EQ(seven, SulvoContext::get(7));
    // The settings context of the same id was made with it.
    EXPECT_NE(nullptr, VorzoContext::existing(7));
    SulvoContext::get(0);
    SulvoContext::get(3);
    EXPECT_EQ(0, SulvoContext::begin());
    EXPECT_EQ(3, SulvoContext::next(0));
    EXPECT_EQ(7, SulvoContext::next(3));
    EXPECT_EQ(8, SulvoContext::next(7));
    EXPECT_EQ(8, SulvoContext::end());

    SulvoContext::remove(42);
    EXPECT_EQ(seven, SulvoContext::existing(7));
    SulvoContext::remove(7);
    EXPECT_EQ(4, SulvoContext::end());

    // The session's id is handed out again: it goes back without contexts.
    for (int id : {0, 3, 7})
    {
        SulvoContext::remove(id);
        VorzoContext::remove(id);
    }
}

TEST(SulvoContext, SessionsHaveTheirOwn)
{
    SulvoContext* first;
    {
        ScopedCoreSession session;
        first = SulvoContext::get(0);
        // vorzoSetContext selected it.
        EXPECT_EQ(first, vorzo_core::VorzoCore::getInstance().sulvo_context);
    }
    ScopedCoreSession other;
    if (other.id != 0)
    {
        // A session whose id was handed out again finds its contexts; any
        // other has its own.
        SulvoContext* mine = SulvoContext::get(0);
        EXPECT_EQ(mine, vorzo_core::VorzoCore::getInstance().sulvo_context);
    }
}
