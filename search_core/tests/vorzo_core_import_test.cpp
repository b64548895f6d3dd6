// Structure-file import calls of the core: field lists, SD, RD and SMILES
// files, ids and names.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/array.h"
#include "io/gzip_output.h"
#include "io/output.h"
#include "search_core/tests/core_session.h"
#include "search_core/vorzo_core_c.h"

using namespace tarvic;

namespace
{

// The text is compressed in memory at level 6, so a test can write the same contents both plain
// and packed and expect equal reads.
std::string gzip(const std::string& text)
{
    // The buffer outlives the inner block on purpose. Both outputs are destroyed at the end of
    // that block, the compressor before its target, so whatever they still write on destruction is
    // in packed before it is copied out.
    Array<char> packed;
    {
        ArrayOutput target(packed);
        GZipOutput out(target, 6);
        out.write(text.data(), (int)text.size());
    }
    // The size is passed along because compressed bytes may include zeros, at which a copy from a
    // plain C string would end.
    return std::string(packed.ptr(), packed.size());
}

// A file in the test's temporary folder, removed at the end of the test.
class TempFile
{
public:
    // The stream is closed when the constructor returns, so the contents are on disk before a test
    // opens the path. Tests that use the same name share one path, so two objects alive at once
    // need different names.
    TempFile(const std::string& name, const std::string& contents) : path(testing::TempDir() + "core_import_" + name)
    {
        // Binary mode and the explicit size keep the bytes as given: the "\r\n" of the SMILES
        // sample, gzip data and the zero bytes of the last test all depend on it.
        std::ofstream out(path, std::ios::binary);
        out.write(contents.data(), (std::streamsize)contents.size());
    }
    // Removal in the destructor also covers a test that a failed ASSERT leaves early.
    ~TempFile()
    {
        std::remove(path.c_str());
    }

    const char* c_str() const
    {
        return path.c_str();
    }

    // Public because tests build expected messages and other paths from it, such as path + "/x"
    // for a path that leads through a file.
    std::string path;
};

// A std::string must not be built from a null pointer. The marker "<null>" also keeps a null
// result distinct from an empty one, a difference that several tests check.
std::string str(const char* text)
{
    return text == nullptr ? std::string("<null>") : std::string(text);
}

// The first line, "methane", is the structure's name, which the name test expects back. The text
// ends with a newline so that data items and record separators can be appended directly. It must
// stay above the constants built from it, since globals of one source file are initialized in
// order of definition.
const std::string MOLFILE = "methane\n  program\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
                            "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                            "M  END\n";

// Two records with the IDs 7 and 8. The second has no mol_name, which the missing data item case
// relies on.
const std::string SD_FILE = MOLFILE + "> <ID>\n7\n\n> <mol_name>\nfirst\n\n$$$$\n" + MOLFILE +
                            "> <ID>\n8\n\n$$$$\n";

// Two records with the registry numbers 11 and 12. The first alone has an ID item, 21, so asking
// for ID on the second must fail.
const std::string RD_FILE = "$RDFILE 1\n$DATM    01/01/24 00:00\n$MFMT $MIREG 11\n" + MOLFILE +
                            "$DTYPE ID\n$DATUM 21\n$MFMT $MIREG 12\n" + MOLFILE;

// Five lines, each a different case: a plain name; an extension block before a name with a
// trailing space and "\r\n"; no name; an empty line; leading spaces with a name of two words.
const std::string SMILES_FILE = "CCO ethanol\nC1CC1 |c:1| cyclopropane-7 \r\nC1CC1\n\n  c1ccccc1   benzene ring\n";

// Reads a whole SMILES file and returns its lines, with one entry in ids per line when ids is
// given. The checks are EXPECT because ASSERT needs a function returning void, so after a failed
// open the code runs on and the loop must end by itself.
std::vector<std::string> smilesLines(const char* path, std::vector<std::string>* ids = nullptr)
{
    std::vector<std::string> lines;
    EXPECT_EQ(1, vorzoSMILESImportOpen(path)) << coreError();
    // Comparing with 0 ends the loop at the end of the file (1) and on an error (-2) alike, so a
    // failed open cannot loop forever. The check after the loop tells the two apart.
    while (vorzoSMILESImportEOF() == 0)
    {
        lines.push_back(str(vorzoSMILESImportGetNext()));
        // The id belongs to the line read last, so it is fetched before the next read.
        if (ids != nullptr)
            ids->push_back(str(vorzoSMILESImportGetId()));
    }
    EXPECT_EQ(1, vorzoSMILESImportEOF());
    EXPECT_EQ(0, vorzoSMILESImportClose());
    return lines;
}

} // namespace

// The return value is the number of pairs. Tabs and repeated spaces separate words, a space may
// stand before a comma, and one trailing comma is accepted. An empty or blank list gives 0, not an
// error.
TEST(CoreImportFieldList, ParsesPairsInOrder)
{
    ScopedCoreSession session;
    struct Case
    {
        const char* fields;
        std::vector<std::pair<std::string, std::string>> pairs;
    };
    const Case cases[] = {
        {"mol_name molname, ID id", {{"mol_name", "molname"}, {"ID", "id"}}},
        {"  a\tb ,c d,", {{"a", "b"}, {"c", "d"}}},
        {"", {}},
        {"   ", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fields);
        // ASSERT, because comparing names by index makes no sense once the count differs.
        ASSERT_EQ((int)c.pairs.size(), vorzoImportParseFieldList(c.fields)) << coreError();
        for (int i = 0; i < (int)c.pairs.size(); i++)
        {
            EXPECT_EQ(c.pairs[i].first, str(vorzoImportGetPropertyName(i)));
            EXPECT_EQ(c.pairs[i].second, str(vorzoImportGetColumnName(i)));
        }
    }
}

TEST(CoreImportFieldList, Errors)
{
    ScopedCoreSession session;
    // Before any parse in a session that never parsed one.
    vorzo_session_id fresh = vorzoAllocateSessionID();
    // The fresh session is made current just for the unparsed state, then released, and the
    // fixture's session is restored before the remaining checks.
    vorzoSetSessionID(fresh);
    // The two lookups fail differently: a name lookup gives an empty string, a value lookup gives
    // null. Both leave the same message.
    EXPECT_STREQ("", vorzoImportGetColumnName(0));
    EXPECT_EQ("core: vorzo import list has not been parsed yet", coreError());
    EXPECT_EQ(nullptr, vorzoImportGetPropertyValue(0));
    EXPECT_EQ("core: vorzo import list has not been parsed yet", coreError());
    vorzoReleaseSessionID(fresh);
    vorzoSetSessionID(session.id);

    // Lists that are not pairs: all faults of the caller's option text.
    const struct
    {
        const char* fields;
        const char* message;
    } refused[] = {
        {"a b c d", "core: importParseFieldList(): comma expected"},
        {"id", "core: importParseFieldList(): the list takes pairs of field and column: field \"id\" has no column"},
        {"a b, c", "core: importParseFieldList(): the list takes pairs of field and column: field \"c\" has no column"},
        // A word cut by a comma would be an empty name.
        {"a,b c", "core: importParseFieldList(): the list takes pairs of field and column: field \"a\" has no column"},
        {", a b", "core: importParseFieldList(): the list takes pairs of field and column: a field name is missing"},
        {"a b,,", "core: importParseFieldList(): the list takes pairs of field and column: a field name is missing"},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.fields);
        EXPECT_EQ(-1, vorzoImportParseFieldList(c.fields));
        EXPECT_EQ(c.message, coreError());
        EXPECT_EQ(VORZO_ERROR_OPTION, vorzoGetErrorKind());
    }
    // The pairs before the failure stay.
    EXPECT_STREQ("a", vorzoImportGetPropertyName(0));
    // The last refused list is "a b,,": the pair a and b is stored, then the second comma stands
    // where a field name should be. Pair 0 is therefore still readable after the -1.
    EXPECT_STREQ("b", vorzoImportGetColumnName(0));

    // One word of 1048577 characters, which is 2^20 + 1. It is refused for its length, not as a
    // field without a column.
    EXPECT_EQ(-1, vorzoImportParseFieldList(std::string(1048577, 'x').c_str()));
    EXPECT_NE(std::string::npos, coreError().find("Line length is too long"));

    // An empty list is parsed: lookups fail in the pool, not as unparsed.
    EXPECT_EQ(0, vorzoImportParseFieldList(""));
    EXPECT_STREQ("", vorzoImportGetPropertyName(0));
    EXPECT_NE("core: vorzo import list has not been parsed yet", coreError());
    EXPECT_NE("", coreError());

    // With one pair stored, 0 is the valid index, so 1 and -1 check both sides of the range.
    ASSERT_EQ(1, vorzoImportParseFieldList("ID id"));
    EXPECT_STREQ("", vorzoImportGetColumnName(1));
    EXPECT_STREQ("", vorzoImportGetColumnName(-1));
    // Index 0 is valid here, so the failure comes from the missing import and not from the list.
    EXPECT_EQ(nullptr, vorzoImportGetPropertyValue(0));
    EXPECT_EQ("core: vorzo import has not been initialized yet", coreError());
}

TEST(CoreImportSdf, ReadsRecordsAndProperties)
{
    ScopedCoreSession session;
    TempFile plain("records.sdf", SD_FILE);
    TempFile packed("records.sdf.gz", gzip(SD_FILE));
    // The list is parsed once, before any file is opened, and serves both files: position 0 is ID
    // and position 1 is mol_name.
    ASSERT_EQ(2, vorzoImportParseFieldList("ID id, mol_name name"));

    for (const TempFile* file : {&plain, &packed})
    {
        SCOPED_TRACE(file->path);
        ASSERT_EQ(1, vorzoSDFImportOpen(file->c_str())) << coreError();
        ASSERT_EQ(0, vorzoSDFImportEOF());
        std::string first = str(vorzoSDFImportGetNext());
        // Position 0 means that the record starts with the molfile. The data items follow in the
        // same text, unlike an RD record, which is returned as the bare molfile.
        EXPECT_EQ(0u, first.find(MOLFILE));
        EXPECT_NE(std::string::npos, first.find("> <mol_name>"));
        EXPECT_EQ("7", str(vorzoSDFImportGetProperty("ID")));
        // The same item is reached by name through the SD reader and by position through the
        // parsed list.
        EXPECT_EQ("7", str(vorzoImportGetPropertyValue(0)));
        EXPECT_EQ("first", str(vorzoImportGetPropertyValue(1)));

        ASSERT_EQ(0, vorzoSDFImportEOF());
        ASSERT_NE(nullptr, vorzoSDFImportGetNext());
        EXPECT_EQ("8", str(vorzoImportGetPropertyValue(0)));
        // An item that the record lacks gives null and a message that counts records from 1 and
        // names the field.
        EXPECT_EQ(nullptr, vorzoImportGetPropertyValue(1));
        EXPECT_EQ("core: record 2 has no data item mol_name", coreError());
        EXPECT_EQ(nullptr, vorzoSDFImportGetProperty("nothing"));
        EXPECT_EQ(1, vorzoSDFImportEOF());
        EXPECT_EQ(0, vorzoSDFImportClose());
    }
}

TEST(CoreImportSdf, ReadsAreTimed)
{
    ScopedCoreSession session;
    TempFile file("timed.sdf", SD_FILE);
    // The counter may already hold reads from earlier tests, so the difference is checked. It is
    // taken before the open, so the + 1 also shows that opening counts as no read.
    unsigned long long before = vorzoProfilingGetCount("sdf_loader.readNext", 1);
    ASSERT_EQ(1, vorzoSDFImportOpen(file.c_str()));
    ASSERT_NE(nullptr, vorzoSDFImportGetNext());
    EXPECT_EQ(before + 1, vorzoProfilingGetCount("sdf_loader.readNext", 1));
    EXPECT_EQ(0, vorzoSDFImportClose());
}

TEST(CoreImportRdf, ReadsRecordsAndProperties)
{
    ScopedCoreSession session;
    TempFile file("records.rdf", RD_FILE);
    ASSERT_EQ(1, vorzoImportParseFieldList("ID id"));
    ASSERT_EQ(1, vorzoRDFImportOpen(file.c_str())) << coreError();
    ASSERT_EQ(0, vorzoRDFImportEOF());
    EXPECT_EQ(MOLFILE, str(vorzoRDFImportGetNext()));
    EXPECT_EQ("21", str(vorzoImportGetPropertyValue(0)));
    // This property is not a $DTYPE item: its value is the number on the record's $MFMT $MIREG
    // line.
    EXPECT_EQ("11", str(vorzoRDFImportGetProperty("internal-regno")));
    ASSERT_EQ(0, vorzoRDFImportEOF());
    EXPECT_EQ(MOLFILE, str(vorzoRDFImportGetNext()));
    EXPECT_EQ("12", str(vorzoRDFImportGetProperty("internal-regno")));
    EXPECT_EQ(nullptr, vorzoImportGetPropertyValue(0));
    EXPECT_EQ("core: record 2 has no data item ID", coreError());
    EXPECT_EQ(1, vorzoRDFImportEOF());
    EXPECT_EQ(0, vorzoRDFImportClose());
    // After the close the reader is gone, and asking for the end of the file is an error (-1), not
    // an end (1).
    EXPECT_EQ(-1, vorzoRDFImportEOF());
    EXPECT_EQ("obj: no object", coreError());
}

// Failure values differ by family: the end-of-file calls give -1 for SD and RD but -2 for SMILES,
// and the other readers give null. Each lambda reduces its call to a bool so that one table covers
// them.
TEST(CoreImport, ReadersBeforeOpenFail)
{
    ScopedCoreSession session;
    const char* const no_object = "obj: no object";
    const char* const no_smiles = "core: SMILES import wasn't initialized";
    struct Case
    {
        const char* name;
        std::function<bool()> failed;
        const char* message;
    };
    const Case cases[] = {
        {"SDF EOF", [] { return vorzoSDFImportEOF() == -1; }, no_object},
        {"SDF next", [] { return vorzoSDFImportGetNext() == nullptr; }, no_object},
        {"SDF property", [] { return vorzoSDFImportGetProperty("ID") == nullptr; }, no_object},
        {"RDF EOF", [] { return vorzoRDFImportEOF() == -1; }, no_object},
        {"RDF next", [] { return vorzoRDFImportGetNext() == nullptr; }, no_object},
        {"RDF property", [] { return vorzoRDFImportGetProperty("ID") == nullptr; }, no_object},
        {"SMILES EOF", [] { return vorzoSMILESImportEOF() == -2; }, no_smiles},
        {"SMILES next", [] { return vorzoSMILESImportGetNext() == nullptr; }, no_smiles},
        {"SMILES id", [] { return vorzoSMILESImportGetId() == nullptr; }, no_smiles},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.failed());
        EXPECT_EQ(c.message, coreError());
    }
    // Closing what is not open succeeds.
    EXPECT_EQ(0, vorzoSDFImportClose());
    EXPECT_EQ(0, vorzoRDFImportClose());
    EXPECT_EQ(0, vorzoSMILESImportClose());
}

TEST(CoreImport, MissingAndShortFiles)
{
    ScopedCoreSession session;
    std::string missing = testing::TempDir() + "core_import_no_such_file";
    std::string expected = "scanner: can't open file " + missing + ". Error: No such file or directory";
    // A path that names nothing, a directory and a path through a file:
    // each open fails with the kind that says which.
    TempFile plain("plain.sdf", MOLFILE);
    std::string directory = testing::TempDir();
    struct Refusal
    {
        std::string path;
        std::string message;
        int kind;
    };
    const Refusal refused[] = {
        {missing, expected, VORZO_ERROR_NO_FILE},
        {directory, "scanner: can't open file " + directory + ". Error: Is a directory", VORZO_ERROR_NOT_A_FILE},
        {plain.path + "/x", "scanner: can't open file " + plain.path + "/x. Error: Not a directory",
         VORZO_ERROR_NOT_A_FILE},
    };
    // A file the process may not read (root may read every file, so the
    // case runs only for other users).
    TempFile denied("denied.sdf", MOLFILE);
    // The file can still be removed at the end, since removal needs rights on the folder and not
    // on the file.
    chmod(denied.path.c_str(), 0);
    std::vector<Refusal> cases(std::begin(refused), std::end(refused));
    // Paths that cannot be opened for other reasons fail as the core's own
    // errors, naming the file, never as bad data in it: a FIFO (which an
    // open would wait on for a writer), a loop of symbolic links and a name
    // too long.
    std::string fifo = testing::TempDir() + "core_import_fifo";
    std::string loop = testing::TempDir() + "core_import_loop";
    std::string loop_back = testing::TempDir() + "core_import_loop_back";
    // A single name of 300 characters, above the usual limit of 255 bytes for one path component.
    std::string long_name = testing::TempDir() + std::string(300, 'n');
    // A run that stopped early may have left these behind, and mkfifo and symlink fail on a name
    // that exists.
    unlink(fifo.c_str());
    unlink(loop.c_str());
    unlink(loop_back.c_str());
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    // The two links point at each other, so resolving either one never reaches a file.
    ASSERT_EQ(0, symlink(loop_back.c_str(), loop.c_str()));
    ASSERT_EQ(0, symlink(loop.c_str(), loop_back.c_str()));
    cases.push_back({fifo, "core: can't open file " + fifo + ". Error: it is a FIFO, not a file", VORZO_ERROR_OTHER});
    cases.push_back(
        {loop, "core: can't open file " + loop + ". Error: Too many levels of symbolic links", VORZO_ERROR_OTHER});
    cases.push_back({long_name, "core: can't open file " + long_name + ". Error: File name too long", VORZO_ERROR_OTHER});
    if (geteuid() != 0)
        cases.push_back({denied.path, "scanner: can't open file " + denied.path + ". Error: Permission denied",
                         VORZO_ERROR_NO_ACCESS});
    // Every path goes through the three open calls, which must agree on message and kind. Only the
    // return value differs: -1 for SD and RD, -2 for SMILES.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(-1, vorzoSDFImportOpen(c.path.c_str()));
        EXPECT_EQ(c.message, coreError());
        EXPECT_EQ(c.kind, vorzoGetErrorKind());
        EXPECT_EQ(-1, vorzoRDFImportOpen(c.path.c_str()));
        EXPECT_EQ(c.message, coreError());
        EXPECT_EQ(c.kind, vorzoGetErrorKind());
        EXPECT_EQ(-2, vorzoSMILESImportOpen(c.path.c_str()));
        EXPECT_EQ(c.message, coreError());
        EXPECT_EQ(c.kind, vorzoGetErrorKind());
    }
    unlink(fifo.c_str());
    unlink(loop.c_str());
    unlink(loop_back.c_str());

    // A name is never a format: its '%' stay text.
    std::string percent = testing::TempDir() + "core_import_%s%n%d";
    EXPECT_EQ(-1, vorzoSDFImportOpen(percent.c_str()));
    EXPECT_EQ("scanner: can't open file " + percent + ". Error: No such file or directory", coreError());

    EXPECT_EQ(-1, vorzoSDFImportOpen(nullptr));
    EXPECT_EQ("core: no file name given", coreError());

    TempFile one_byte("short.smi", "C");
    EXPECT_EQ(-2, vorzoSMILESImportOpen(one_byte.c_str()));
    EXPECT_NE("", coreError());
    // The refused open leaves no import behind, so the reader answers as if none had been opened.
    EXPECT_EQ(-2, vorzoSMILESImportEOF());
    EXPECT_EQ("core: SMILES import wasn't initialized", coreError());
}

TEST(CoreImportSmiles, LinesAndIds)
{
    ScopedCoreSession session;
    TempFile plain("lines.smi", SMILES_FILE);
    TempFile packed("lines.smi.gz", gzip(SMILES_FILE));

    std::vector<std::string> ids;
    std::vector<std::string> lines = smilesLines(plain.c_str(), &ids);
    // The line end is dropped, including its "\r", but other spaces stay, at the start as well as
    // at the end. The empty line is returned as an empty string and is not skipped.
    const std::vector<std::string> expected_lines = {
        "CCO ethanol", "C1CC1 |c:1| cyclopropane-7 ", "C1CC1", "", "  c1ccccc1   benzene ring"};
    // An id is the rest of the line after the structure and any extension block, so it may hold
    // spaces, even a trailing one. Lines without an id give null.
    const std::vector<std::string> expected_ids = {"ethanol", "cyclopropane-7 ", "<null>", "<null>",
                                                   "benzene ring"};
    EXPECT_EQ(expected_lines, lines);
    EXPECT_EQ(expected_ids, ids);
    EXPECT_EQ(expected_lines, smilesLines(packed.c_str()));
}

TEST(CoreImportSmiles, LineWithoutIdIsNotAFailure)
{
    ScopedCoreSession session;
    TempFile file("noid.smi", "C1CC1\n");
    ASSERT_EQ(1, vorzoSMILESImportOpen(file.c_str()));
    EXPECT_STREQ("C1CC1", vorzoSMILESImportGetNext());
    EXPECT_EQ(nullptr, vorzoSMILESImportGetId());
    // Null with an empty message means that the line has no id, while null with a message is a
    // failure. A missing SD or RD item, in contrast, does set a message.
    EXPECT_EQ("", coreError());
    EXPECT_EQ(0, vorzoSMILESImportClose());
}

TEST(CoreImport, OpeningAnImportClosesTheOthers)
{
    ScopedCoreSession session;
    TempFile sd("shared.sdf", SD_FILE);
    TempFile smiles("shared.smi", SMILES_FILE);

    ASSERT_EQ(1, vorzoSDFImportOpen(sd.c_str()));
    ASSERT_EQ(1, vorzoSMILESImportOpen(smiles.c_str()));
    // The SD reader went with its file: it fails instead of reading freed
    // memory.
    EXPECT_EQ(-1, vorzoSDFImportEOF());
    EXPECT_STREQ("CCO ethanol", vorzoSMILESImportGetNext());

    // The SD file is good enough here, since the open succeeds and no record is read from it.
    ASSERT_EQ(1, vorzoRDFImportOpen(sd.c_str()));
    EXPECT_EQ(-2, vorzoSMILESImportEOF());
    // The close succeeds although the SD import was already replaced, and it ends the RD import
    // opened after it, as the next check shows.
    EXPECT_EQ(0, vorzoSDFImportClose());
    EXPECT_EQ(-1, vorzoRDFImportEOF());
}

// The session id is handled by hand, without the scoped fixture, because the release has to happen
// in the middle of the test.
TEST(CoreImport, SdImportSurvivesSessionRelease)
{
    TempFile sd("released.sdf", SD_FILE);
    vorzo_session_id id = vorzoAllocateSessionID();
    vorzoSetSessionID(id);
    ASSERT_EQ(1, vorzoSDFImportOpen(sd.c_str()));
    vorzoReleaseSessionID(id);
    // The test depends on the released id being handed out again. The import opened under it is
    // then still open and not at its end, so it has to be closed explicitly.
    ASSERT_EQ(id, vorzoAllocateSessionID());
    vorzoSetSessionID(id);
    EXPECT_EQ(0, vorzoSDFImportEOF());
    EXPECT_EQ(0, vorzoSDFImportClose());
    vorzoReleaseSessionID(id);
}

TEST(CoreNames, NameOfAStructureText)
{
    ScopedCoreSession session;
    // In a text starting with "$RXN" the name is on the second line. The table's "$RX" text lacks
    // that mark, so its first line is taken as the name, as for a molfile.
    const std::string rxnfile = "$RXN\nesterification\n  program\n\n  1  1\n";
    struct Case
    {
        std::string text;
        const char* name;
    };
    const Case cases[] = {
        {"CCO |$;;_R1$| ethanol", "ethanol"},
        {"CCO ethanol", "ethanol"},
        {"CCO   ethyl alcohol ", "ethyl alcohol "},
        {"CCO\n", ""},
        {"CCO", ""},
        {"", ""},
        {"CCO |$;;_R1$|", ""},
        {MOLFILE, "methane"},
        {rxnfile, "esterification"},
        {"$RX\nsecond\n", "$RX"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.name, str(vorzoGetNameCore(c.text.data(), (int)c.text.size())));
    }
    // Only length bytes are read.
    EXPECT_EQ("eth", str(vorzoGetNameCore("CCO ethanol", 7)));
    // A null text gives an empty name even with a length of 5. A null result would show up as
    // "<null>".
    EXPECT_EQ("", str(vorzoGetNameCore(nullptr, 5)));
}

// The server takes each record as a C string: one holding a zero byte is
// refused as bad input, not handed over cut short into another structure.
// The reader goes on with the next record.
TEST(CoreImportZeroByte, RecordsHoldingOneAreRefused)
{
    ScopedCoreSession session;
    // Built by count, because a string made from the literal "\0" would be empty.
    const std::string zero(1, '\0');
    {
        // Cut at the zero byte, the first line would read as CC, a valid structure but not the one
        // in the file.
        TempFile file("zero.smi", "CC" + zero + "O first\nCCN second\n");
        ASSERT_EQ(1, vorzoSMILESImportOpen(file.c_str())) << coreError();
        EXPECT_EQ(nullptr, vorzoSMILESImportGetNext());
        EXPECT_EQ("core: the record holds a zero byte", coreError());
        EXPECT_EQ(VORZO_ERROR_INPUT, vorzoGetErrorKind());
        // The refused record is consumed, so the next call returns the second line.
        EXPECT_EQ("CCN second", str(vorzoSMILESImportGetNext()));
        EXPECT_EQ(0, vorzoSMILESImportClose());
    }
    const std::string alias = "A    1\nQ" + zero + "e\n";
    // The alias lines go in just before "M  END", so the zero byte sits inside the molfile itself
    // and not in a data item.
    const std::string with_alias = MOLFILE.substr(0, MOLFILE.find("M  END")) + alias + "M  END\n";
    {
        TempFile file("zero.sdf", with_alias + "$$$$\n" + MOLFILE + "$$$$\n");
        ASSERT_EQ(1, vorzoSDFImportOpen(file.c_str())) << coreError();
        EXPECT_EQ(nullptr, vorzoSDFImportGetNext());
        EXPECT_EQ("core: the record holds a zero byte", coreError());
        // The second record is free of zero bytes and must come back from its start, which shows
        // that the reader found the record boundary after the refusal.
        EXPECT_EQ(0u, str(vorzoSDFImportGetNext()).find(MOLFILE));
        EXPECT_EQ(0, vorzoSDFImportClose());
    }
    {
        // The same damaged molfile in an RD file, followed by a good record.
        TempFile file("zero.rdf", "$RDFILE 1\n$DATM    01/01/24 00:00\n$MFMT $MIREG 11\n" + with_alias +
                                      "$MFMT $MIREG 12\n" + MOLFILE);
        ASSERT_EQ(1, vorzoRDFImportOpen(file.c_str())) << coreError();
        EXPECT_EQ(nullptr, vorzoRDFImportGetNext());
        EXPECT_EQ("core: the record holds a zero byte", coreError());
        EXPECT_EQ(0u, str(vorzoRDFImportGetNext()).find(MOLFILE));
        EXPECT_EQ(0, vorzoRDFImportClose());
    }
}
