// Reaction search contexts: the per-session registry and its walk.
#include <gtest/gtest.h>

#include "base/tests/expect_error.h"
#include "search_core/kolvo_context.h"
#include "search_core/tests/core_session.h"
#include "search_core/vorzo_context.h"

using vorzo_core::KolvoContext;
using vorzo_core::VorzoContext;

// Checks how reaction contexts are kept: by id within the current session, created on first get
// together with the settings context of the same id, and walked with begin, next and end. The two
// kinds are removed separately, so tests that clean up an id remove both.
TEST(KolvoContextRegistry, GetCreatesOncePerSessionWithItsSettingsContext)
{
    ScopedCoreSession other(false);
    ScopedCoreSession session(false);
    // Clears id 4 of leftovers, so that the settings context found after get must have been
    // created by it.
    KolvoContext::remove(4);
    VorzoContext::remove(4);
    ASSERT_EQ(nullptr, VorzoContext::_get(4));
    KolvoContext* first = KolvoContext::get(4);
    EXPECT_NE(nullptr, VorzoContext::_get(4));
    EXPECT_EQ(first, KolvoContext::get(4));
    EXPECT_EQ(first, KolvoContext::existing(4));
    EXPECT_EQ(4, first->id());

    vorzoSetSessionID(other.id);
    KolvoContext* second = KolvoContext::get(4);
    EXPECT_NE(first, second);
    // remove acts on the current session, so the contexts of other have to go before switching
    // back.
    KolvoContext::remove(4);
    VorzoContext::remove(4);
    vorzoSetSessionID(session.id);
    KolvoContext::remove(4);
    VorzoContext::remove(4);
}

TEST(KolvoContextRegistry, ExistingAndRemove)
{
    ScopedCoreSession session(false);
    EXPECT_TARVIC_ERROR(KolvoContext::existing(5), KolvoContext::Error, "kolvo context: context #5 not found");
    KolvoContext::get(5);
    // Removing an id that was never created is harmless and leaves context 5 in place.
    KolvoContext::remove(6);
    EXPECT_NO_THROW(KolvoContext::existing(5));
    KolvoContext::remove(5);
    EXPECT_TARVIC_ERROR(KolvoContext::existing(5), KolvoContext::Error, "kolvo context: context #5 not found");
    VorzoContext::remove(5);
}

TEST(KolvoContextRegistry, WalkInAscendingIds)
{
    ScopedCoreSession session(false);
    // A reused session id keeps the contexts of earlier tests.
    while (KolvoContext::end() != 0)
        KolvoContext::remove(KolvoContext::begin());
    EXPECT_EQ(0, KolvoContext::begin());
    EXPECT_EQ(0, KolvoContext::end());
    EXPECT_EQ(0, KolvoContext::next(0));

    // Created out of order to show that the walk follows the ids, not the order of creation.
    for (int id : {7, 0, 3})
        KolvoContext::get(id);
    EXPECT_EQ(0, KolvoContext::begin());
    EXPECT_EQ(3, KolvoContext::next(0));
    EXPECT_EQ(7, KolvoContext::next(3));
    // The end is one past the highest id, 7 + 1 = 8, and next returns it after the last context,
    // which is what stops a loop.
    EXPECT_EQ(8, KolvoContext::next(7));
    EXPECT_EQ(8, KolvoContext::end());
    for (int id : {7, 3})
    {
        KolvoContext::remove(id);
        VorzoContext::remove(id);
    }
}

TEST(KolvoContextRegistry, SetContextSelectsTheReactionContextToo)
{
    ScopedCoreSession session(false);
    ASSERT_EQ(1, vorzoSetContext(9));
    // existing throws for an absent id, so this passes only if selecting context 9 also created
    // its reaction context.
    EXPECT_NO_THROW(KolvoContext::existing(9));
    // The session must not keep pointers to removed contexts.
    ASSERT_EQ(1, vorzoSetContext(0));
    KolvoContext::remove(9);
    VorzoContext::remove(9);
}
