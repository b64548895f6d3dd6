// In-backend checks of the server-error bridge, text values, the SPI
// services and cursor, the stored configuration and the session handler.
#include <cstring>
#include <string>

#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_common.h"
#include "pg_common/vorzo_pg_cursor.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_common/vorzo_pg_text.h"
#include "pg_core/vorzo_pg_config.h"
#include "pg_core/vorzo_pg_session_handler.h"
#include "search_core/vorzo_core.h"
#include "test_library/pg_test.h"

using namespace tarvic;
using VorzoPgCommon::executeQuery;

// Exercises the library from inside a live backend, comparing results and complete error texts
// with literals. Server data reaches the checks through a cursor and a text value, which small
// helpers turn into std::string. The check functions don't depend on each other, but they need
// prepared database objects: a table t'1 in schema o'k, and a vorzo_config table in schema cfg.
// The configuration check goes furthest: it reads stored settings, applies them to a core session
// and reads them back from the core.
Datum pgTestStep(Datum (*step)(FunctionCallInfo), FunctionCallInfo fcinfo);

namespace
{
// The string is built from pointer and size, so zero bytes inside the value survive. A missing
// value becomes "<null>", which keeps it apart from an empty one.
std::string textOf(VorzoPgText& text)
{
    int size = 0;
    const char* bytes = text.getText(size);
    return bytes == nullptr ? std::string("<null>") : std::string(bytes, size);
}

// A null column arrives here as an empty string, not as "<null>"; pgLayerCursor relies on that.
std::string cursorText(VorzoPgCursor& cursor, int column)
{
    VorzoPgText text;
    cursor.getText(column, text);
    return textOf(text);
}

// Reads from whichever core session is current, so the caller must select the session and apply
// the configuration first.
int coreInt(const char* key)
{
    int value = -999;
    if (vorzoGetConfigInt(key, &value) != 1)
        throw PgTestFailure{std::string("core read of ") + key + " failed: " + vorzoGetError()};
    return value;
}
} // namespace

// The server unwinds errors by a long jump through PG_exception_stack. If the bridge left that
// pointer or error_context_stack changed, the next server error would jump into a frame that has
// already returned, so both are compared after a failing block and after a successful one.
void pgLayerGuard()
{
    sigjmp_buf* stack = PG_exception_stack;
    ErrorContextCallback* context = error_context_stack;
    PG_CHECK_ERROR(executeQuery("SELECT 1/0"), "vorzo: internal error: can not execute query: division by zero");
    PG_CHECK(stack == PG_exception_stack);
    PG_CHECK(context == error_context_stack);

    // A server error with an empty message yields the block's text alone.
    PG_CHECK_ERROR(vorzo_pg::guarded<VorzoPgError>([] { ereport(ERROR, (errmsg_internal("%s", ""))); },
                                                   "internal error: can not lock the buffer: %s"),
                   "vorzo: internal error: can not lock the buffer: ");
    // A block that succeeds hands its result out through the captured reference, and its message
    // pattern plays no part.
    int value = 0;
    vorzo_pg::guarded<VorzoPgError>([&] { value = 42; }, "unused: %s");
    PG_CHECK_EQ(42, value);
    PG_CHECK(stack == PG_exception_stack);
    PG_CHECK(context == error_context_stack);

    // The message is cut at 1023 characters, prefix included: "vorzo: " takes 7, which leaves 1016
    // of the 3000 x's.
    std::string long_text(3000, 'x');
    VorzoPgError cut("%s", long_text.c_str());
    PG_CHECK_EQ((size_t)1023, strlen(cut.message()));
    PG_CHECK(strncmp(cut.message(), "vorzo: xxx", 10) == 0);
}

void pgLayerExecute()
{
    // The result says whether the statement gave rows, not how many: five rows still yield 1,
    // while an empty select and a SET yield 0.
    PG_CHECK_EQ(1, executeQuery("SELECT generate_series(1, %d)", 5));
    PG_CHECK_EQ(0, executeQuery("SELECT 1 WHERE false"));
    PG_CHECK_EQ(0, executeQuery("SET LOCAL work_mem = '%s'", "8MB"));
    // SPI reports COMMIT by a return code instead of raising a server error, so this message
    // carries the code and the query text, unlike the one for a division by zero.
    PG_CHECK_ERROR(executeQuery("COMMIT"), "vorzo: internal error: can not execute query: error (" +
                                               std::to_string(SPI_ERROR_TRANSACTION) +
                                               ") while executing query: COMMIT res");
}

void pgLayerCursor()
{
    {
        // Values are numbered from 1 but getArgOid counts from 0, so getDatum(2) and getArgOid(1)
        // both concern the second column. With two columns, value 3 and type index 2 are the first
        // ones refused.
        VorzoPgCursor cursor("select %d, %d", 1, 2);
        PG_CHECK(cursor.next());
        PG_CHECK_EQ(std::string("1"), cursorText(cursor, 1));
        PG_CHECK_EQ((int)DatumGetInt32(cursor.getDatum(2)), 2);
        PG_CHECK_ERROR(cursorText(cursor, 3), "vorzo cursor access: internal error: can not get datum from the tuple: "
                                              "internal error: can not get tuple was not in query 3 > 2");
        PG_CHECK_ERROR(cursor.getArgOid(2), "vorzo cursor access: internal error: can not get datum from the tuple: "
                                            "internal error: can not get argument 2 natts = 2");
        PG_CHECK_EQ((unsigned int)INT4OID, cursor.getArgOid(1));
        PG_CHECK(!cursor.next());
    }
    {
        // Column types become known only after next() has run, even when it finds no row. Values
        // stay out of reach, since there is no current tuple.
        VorzoPgCursor cursor("select 1::int4 as a, 'x'::text as b where false");
        PG_CHECK_ERROR(cursor.getArgOid(0), "vorzo cursor access: internal error: can not get null tuple");
        PG_CHECK(!cursor.next());
        PG_CHECK_EQ((unsigned int)INT4OID, cursor.getArgOid(0));
        PG_CHECK_EQ((unsigned int)TEXTOID, cursor.getArgOid(1));
        PG_CHECK_ERROR(cursorText(cursor, 1), "vorzo cursor access: internal error: can not get not processed tuple");
    }
    {
        // Null is treated differently by the two getters: getText yields an empty string, while
        // getDatum throws.
        VorzoPgCursor cursor("select null::text, 'ab'::text, '(3,4)'::tid");
        PG_CHECK(cursor.next());
        PG_CHECK_EQ(std::string(""), cursorText(cursor, 1));
        PG_CHECK_ERROR(cursor.getDatum(1), "vorzo cursor access: internal error: can not get datum from the tuple: "
                                           "internal error: can not get null tuple");
        PG_CHECK_EQ(std::string("ab"), cursorText(cursor, 2));
        ItemPointerData id;
        // The tid is written into the caller's struct; '(3,4)' is block 3, offset 4.
        cursor.getId(3, &id);
        PG_CHECK_EQ(3u, ItemPointerGetBlockNumber(&id));
        PG_CHECK_EQ(4, (int)ItemPointerGetOffsetNumber(&id));
    }
    PG_CHECK_ERROR(VorzoPgCursor("selec 1"), "vorzo cursor access: internal error: can not prepare or open a cursor: "
                                             "syntax error at or near \"selec\"");
    // Two cursors open at once need different names. Reading the second before the first shows
    // that each keeps its own current row.
    VorzoPgCursor first("select 1");
    VorzoPgCursor second("select 2");
    PG_CHECK(std::string(first.getName()) != second.getName());
    PG_CHECK(first.next() && second.next());
    PG_CHECK_EQ(std::string("2"), cursorText(second, 1));
    PG_CHECK_EQ(std::string("1"), cursorText(first, 1));
}

void pgLayerText()
{
    VorzoPgText value;
    PG_CHECK(value.getString() == nullptr);
    // Starting from -1 shows that getText itself sets the size to 0 when there is no value.
    int size = -1;
    PG_CHECK(value.getText(size) == nullptr && size == 0);

    // With a zero byte in the middle, getString seen as a C string ends after "a", while getText
    // reports the full 3 bytes.
    const char bytes[] = {'a', 0, 'b'};
    value.initFromBuffer(bytes, 3);
    PG_CHECK_EQ(std::string("a"), std::string(value.getString()));
    PG_CHECK_EQ(std::string(bytes, 3), textOf(value));

    // An empty string is a value of its own: the pointer is set and points at the terminator,
    // unlike the null of an unset text.
    value.initFromString("");
    PG_CHECK(value.getString() != nullptr && value.getString()[0] == 0);

    // A copy in: the private copy survives the original's change.
    value.initFromString("abc");
    VorzoPgText copy(value.getDatum());
    PG_CHECK(copy.getDatum() != value.getDatum());
    PG_CHECK_EQ(std::string("abc"), textOf(copy));

    // release() hands the datum over and leaves the owner with 0. The text is read after the
    // owner's scope has ended, so it must outlive the owner's destructor.
    Datum released = 0;
    {
        VorzoPgText owner;
        owner.initFromString("kept");
        released = owner.release();
        PG_CHECK(owner.getDatum() == 0);
    }
    PG_CHECK_EQ(std::string("kept"), std::string(text_to_cstring(DatumGetTextPP(released))));

    // Initialising with a zero datum returns a filled text to the unset state.
    copy.init(0);
    PG_CHECK(copy.getDatum() == 0 && copy.getString() == nullptr);
}

void pgLayerServices()
{
    PG_CHECK(VorzoPgCommon::tableExists("o'k", "t'1"));
    PG_CHECK(!VorzoPgCommon::tableExists("o'k", "t'2"));
    // The whole string has to be matched as one name. If its quotes ended the literal, 'a' = 'a'
    // would hold for any row and the answer would be true.
    PG_CHECK(!VorzoPgCommon::tableExists("o'k", "t'1' OR 'a' = 'a"));
    PG_CHECK(!VorzoPgCommon::tableExists("public", "t'1"));

    PG_CHECK_EQ(1, VorzoPgCommon::appendPath("Odd \"schema\""));
    VorzoPgCursor path("SELECT current_setting('search_path')");
    PG_CHECK(path.next());
    std::string value = cursorText(path, 1);
    // Quotes inside the schema name are doubled and the whole is quoted again, after a comma. Only
    // the end of the path is compared, because what stood before depends on the session.
    const std::string appended = ",\"Odd \"\"schema\"\"\"";
    if (value.size() < appended.size() || value.compare(value.size() - appended.size(), appended.size(), appended) != 0)
        throw PgTestFailure{"search path after appendPath: " + value};

    Array<char> name;
    // For strategies 1 to 3 a false flag puts an R before the name. Strategies 4 and 7 have a name
    // only with the flag true; 5 and 6, and the neighbours 0 and 8, give none.
    const struct
    {
        int strategy;
        bool molecule;
        const char* expected;
    } names[] = {{1, true, "SUB"},   {1, false, "RSUB"},   {2, true, "EXACT"}, {2, false, "REXACT"},
                 {3, true, "SMARTS"}, {3, false, "RSMARTS"}, {4, true, "GROSS"}, {4, false, nullptr},
                 {5, true, nullptr},  {6, true, nullptr},     {7, true, "SIM"},   {7, false, nullptr},
                 {0, true, nullptr},  {8, true, nullptr}};
    for (const auto& c : names)
    {
        // The buffer is filled beforehand so that a case without a name must actively empty it; a
        // leftover "junk" would fail the size check.
        name.readString("junk", true);
        VorzoPgCommon::getSearchTypeString(c.strategy, name, c.molecule);
        if (c.expected == nullptr)
            PG_CHECK_EQ(0, name.size());
        else
            PG_CHECK_EQ(std::string(c.expected), std::string(name.ptr()));
    }

    // Null passes through as null. Any other string comes back as server-allocated memory, which
    // the caller frees with pfree.
    PG_CHECK(VorzoPgCommon::releaseString(nullptr) == nullptr);
    char* copy = VorzoPgCommon::releaseString("abc");
    PG_CHECK_EQ(std::string("abc"), std::string(copy));
    pfree(copy);

    VorzoPgWrapper wrapper;
    Oid relation = get_relname_relid("t'1", get_namespace_oid("o'k", false));
    PG_CHECK_EQ(std::string("t'1"), std::string(wrapper.getRelName(relation)));
    // The argument is the relation's OID, not the schema's; the wrapper finds the schema from it.
    PG_CHECK_EQ(std::string("o'k"), std::string(wrapper.getRelNameSpace(relation)));
    PG_CHECK(wrapper.getRelName(InvalidOid) == nullptr);
}

void pgLayerConfig()
{
    VorzoPgConfig config;
    config.readDefaultConfig("cfg");
    Array<char> stored;
    // The bytes are kept from before the configuration is applied, for the round trip further
    // down.
    config.serialize(stored);

    // The settings go into a session of their own, which must be current both when they are
    // applied and when coreInt reads them.
    vorzo_session_id id = vorzoAllocateSessionID();
    vorzoSetSessionID(id);
    vorzoSetContext(0);
    config.setUpVorzoConfiguration();
    // "4x" pushes 4; "NTHREADS" sorts before "nthreads", which wins.
    PG_CHECK_EQ(3, coreInt("nthreads"));
    PG_CHECK_EQ(4, coreInt("timeout"));
    PG_CHECK_EQ(1, coreInt("ignore-bad-valence"));
    vorzo_core::VorzoContext& context = vorzo_core::VorzoCore::getInstance().context();
    PG_CHECK_EQ(3, context.tautomer_rules.size());
    // The rule array can have holes: entry 1 is null although entry 2 is filled, so code that
    // walks it must test for null.
    PG_CHECK(context.tautomer_rules[1] == nullptr);
    PG_CHECK_EQ(2, context.tautomer_rules[2]->firstEndElements.size());
    vorzoReleaseSessionID(id);

    VorzoPgConfig empty;
    PG_CHECK_ERROR(empty.setUpVorzoConfiguration(), "vorzo postgres config: configuration not set yet");

    // Reading the stored bytes and serializing again must give identical bytes, so nothing is lost
    // or reordered on the way.
    VorzoPgConfig copy;
    copy.deserialize(stored.ptr(), stored.size());
    Array<char> again;
    copy.serialize(again);
    PG_CHECK(again.memcmp(stored) == 0);

    PG_CHECK_ERROR(VorzoPgConfig().readDefaultConfig("nocfg"),
                   "vorzo cursor access: internal error: can not prepare or open a cursor: "
                   "relation \"nocfg.vorzo_config\" does not exist");
}
