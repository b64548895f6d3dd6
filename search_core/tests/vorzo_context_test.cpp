// VorzoContext: the per-session registry and the loader settings.
#include <gtest/gtest.h>

#include "base/tests/expect_error.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "search_core/tests/core_session.h"
#include "search_core/vorzo_context.h"

using vorzo_core::VorzoContext;

// Only get() creates a missing context, and later calls return that same object. _get() and
// existing() merely look one up: for an absent id the first gives null and the second throws.
TEST(VorzoContextRegistry, LookupCreationAndRemoval)
{
    ScopedCoreSession session(false);
    VorzoContext* zero = VorzoContext::get(0);
    EXPECT_EQ(zero, VorzoContext::get(0));
    EXPECT_EQ(0, zero->nthreads);
    EXPECT_EQ(60000, zero->timeout);
    {
        // Ids are unique only within a session: context 0 of a second session is another object.
        ScopedCoreSession other(false);
        EXPECT_NE(zero, VorzoContext::get(0));
    }
    // get() searches the session that is current at the call. The inner block made its own session
    // current, so the outer one is selected again before its contexts are used.
    vorzoSetSessionID(session.id);

    EXPECT_EQ(nullptr, VorzoContext::_get(3));
    EXPECT_TARVIC_ERROR(VorzoContext::existing(3), VorzoContext::Error, "vorzo context: context #3 not found");
    VorzoContext* three = VorzoContext::get(3);
    three->nthreads = 7;
    EXPECT_EQ(three, VorzoContext::existing(3));
    VorzoContext::remove(3);
    // Removing an id that is already gone passes silently.
    VorzoContext::remove(3);
    EXPECT_EQ(nullptr, VorzoContext::_get(3));
    // The 0 in place of 7 shows a newly built context. Comparing addresses would prove nothing,
    // since the memory may be reused.
    EXPECT_EQ(0, VorzoContext::get(3)->nthreads);
    EXPECT_EQ(zero, VorzoContext::get(0));
}

TEST(VorzoContextLoaderSettings, SmilesLoaderReadsSixFlagsAllOrNothing)
{
    ScopedCoreSession session;
    VorzoContext& context = *VorzoContext::get(0);
    tarvic::BufferScanner scanner("C");
    tarvic::SmilesLoader loader(scanner);

    context.ignore_closing_bond_direction_mismatch = true;
    context.ignore_stereocenter_errors = true;
    context.stereochemistry_bidirectional_mode = true;
    context.stereochemistry_detect_haworth_projection = true;
    context.ignore_cistrans_errors = true;
    // ignore-bad-valence is still unset: nothing changes.
    EXPECT_TARVIC_ERROR(context.setLoaderSettings(loader), tarvic::NullableError,
                        "Nullable: \"ignore-bad-valence\" variable was not set");
    // Both flags were set before the failed call, so false here means nothing was copied ahead of
    // the missing one.
    EXPECT_FALSE(loader.ignore_closing_bond_direction_mismatch);
    EXPECT_FALSE(loader.stereochemistry_options.ignore_errors);

    // treat-x-as-pseudoatom is not a SMILES option and may stay unset.
    context.ignore_bad_valence = false;
    // A flag set to false counts as set, so the call now passes.
    context.setLoaderSettings(loader);
    EXPECT_TRUE(loader.ignore_closing_bond_direction_mismatch);
    EXPECT_TRUE(loader.stereochemistry_options.ignore_errors);
    EXPECT_TRUE(loader.stereochemistry_options.bidirectional_mode);
    EXPECT_TRUE(loader.stereochemistry_options.detect_haworth_projection);
    EXPECT_TRUE(loader.ignore_cistrans_errors);
    EXPECT_FALSE(loader.ignore_bad_valence);
}
