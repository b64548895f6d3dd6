// Compact reaction records: exact bytes, the marks they carry and lose, the
// molecules' own order, records coded on a shared LZW dictionary, damaged
// records, and coordinate blocks inside the record.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "formats/cmf_saver.h"
#include "io/lzw_dict.h"
#include "io/lzw_encoder.h"
#include "io/output.h"
#include "reaction/crf_loader.h"
#include "reaction/crf_saver.h"
#include "reaction/rsmiles_loader.h"
#include "reaction/tests/reaction_test_util.h"

using namespace tarvic;
using namespace tarvic::reaction_test;

namespace
{

typedef std::vector<int> Bytes;

Bytes bytesOf(const Array<char>& data, int from = 0)
{
    Bytes out;
    // Where char is signed, a byte such as 0xD9 would come out as -39 and not equal the 217 of the
    // expected list; the cast prevents that.
    for (int i = from; i < data.size(); i++)
        out.push_back((unsigned char)data[i]);
    return out;
}

void loadRxn(const char* text, Reaction& rxn)
{
    BufferScanner scanner(text);
    RSmilesLoader(scanner).loadReaction(rxn);
}

Bytes savePlain(Reaction& rxn, bool ordering = false)
{
    Array<char> buf;
    ArrayOutput out(buf);
    CrfSaver saver(out);
    saver.save_ordering = ordering;
    saver.saveReaction(rxn);
    return bytesOf(buf);
}

void loadPlain(const Bytes& bytes, Reaction& rxn)
{
    Array<char> buf;
    for (int b : bytes)
        buf.push((char)b);
    BufferScanner scanner(buf);
    CrfLoader(scanner).loadReaction(rxn);
}

// Writes the molecule with the molecule writer alone, so the expected record can be put together
// without spelling out its bytes.
Bytes cmfBlock(Molecule& mol)
{
    Array<char> buf;
    ArrayOutput out(buf);
    CmfSaver(out).saveMolecule(mol);
    return bytesOf(buf);
}

// The record of one reaction coded on the dictionary with a fresh writer.
void saveCoded(LzwDict& dict, Reaction& rxn, Array<char>& record)
{
    ArrayOutput out(record);
    CrfSaver saver(dict, out);
    saver.saveReaction(rxn);
}

void loadCoded(LzwDict& dict, const Array<char>& record, Reaction& rxn)
{
    BufferScanner scanner(record);
    CrfLoader(dict, scanner).loadReaction(rxn);
}

} // namespace

TEST(CrfTest, PlainBytes)
{
    Reaction methane;
    loadRxn("[CH4:1]>>[CH4:1]", methane);
    methane.getInversionArray(0)[0] = 1;
    // Mapping number 1 is stored as 2, one byte per atom after the molecule's block. The two
    // blocks differ only by 0xD9, as only the reactant's atom has an inversion mark.
    EXPECT_EQ(Bytes({0x01, 0x01, 0x01, 0x06, 0xD9, 0xE0, 0x02, 0x06, 0xE0, 0x02}), savePlain(methane));

    Reaction empty;
    EXPECT_EQ(Bytes({0x00, 0x00, 0x01}), savePlain(empty));
    Reaction back;
    // Filled beforehand, so that the count of 0 shows that loading an empty record clears the
    // reaction.
    loadRxn("C>>C", back);
    loadPlain(Bytes({0x00, 0x00, 0x01}), back);
    EXPECT_EQ(0, back.count());

    // Blocks in reactant, product, catalyst order, whatever the pool order.
    Reaction rxn;
    addMolecule(rxn, CATALYST, "N");
    addMolecule(rxn, REACTANT, "C");
    addMolecule(rxn, PRODUCT, "CO");
    addMolecule(rxn, REACTANT, "O");
    // Two reactants, one product, the flags, one catalyst. Without catalysts, as in the last case
    // of this test, the flags are 0x01 and no catalyst count follows.
    Bytes expected = {0x02, 0x01, 0x03, 0x01};
    for (int idx : {1, 3, 2, 0})
    {
        Bytes block = cmfBlock(rxn.getMolecule(idx));
        expected.insert(expected.end(), block.begin(), block.end());
        // An unmapped atom still takes its byte: number 0 is stored as 0x01.
        expected.insert(expected.end(), rxn.getMolecule(idx).vertexCount(), 0x01);
    }
    EXPECT_EQ(expected, savePlain(rxn));

    Reaction no_catalyst;
    loadRxn("C.O>>CO", no_catalyst);
    Bytes record = savePlain(no_catalyst);
    EXPECT_EQ(Bytes({0x02, 0x01, 0x01}), Bytes(record.begin(), record.begin() + 3));
}

// Which values of the marks a record keeps, and what they read back as.
TEST(CrfTest, MarksRoundTrip)
{
    enum Kind
    {
        AAM,
        INVERSION,
        REACTING_CENTER,
        EXACT_CHANGE
    };
    struct Case
    {
        Kind kind;
        int value;
        int read;
    };
    // Mapping numbers survive up to 254 and inversion only as 1 or 2. Of a reacting centre the
    // bits 2, 4 and 8 are kept: 12 returns whole, 17 = 16 + 1 is lost, and -1, with every bit set,
    // returns as 14. The exact change mark is not stored at all.
    const Case cases[] = {
        {AAM, 0, 0},      {AAM, 7, 7},        {AAM, 254, 254},    {INVERSION, 1, 1}, {INVERSION, 2, 2},
        {INVERSION, 3, 0}, {REACTING_CENTER, 12, 12}, {REACTING_CENTER, 2, 2}, {REACTING_CENTER, 1, 0},
        {REACTING_CENTER, 17, 0}, {REACTING_CENTER, -1, 14}, {EXACT_CHANGE, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " value " << c.value);
        Reaction rxn;
        loadRxn("CC>>CC", rxn);
        Molecule& product = rxn.getMolecule(1);
        if (c.kind == AAM)
            product.aam_numbers[1] = c.value;
        else if (c.kind == INVERSION)
            product.inversion[1] = c.value;
        else if (c.kind == REACTING_CENTER)
            product.reacting_center[0] = c.value;
        else
            product.exact_change[1] = c.value;

        Reaction back;
        loadPlain(savePlain(rxn), back);
        ASSERT_EQ(2, back.count());
        Molecule& got = back.getMolecule(1);
        // Both carbons look alike: find the one that carries the mark.
        int value = 0;
        // The molecule has a single bond, so its mark can only be at index 0. The atoms may return
        // in either order, so both are searched; a lost mark leaves value at 0, which is what the
        // table then expects.
        if (c.kind == REACTING_CENTER)
            value = got.reacting_center[0];
        else
            for (int v = 0; v < 2; v++)
            {
                int x = c.kind == AAM ? got.aam_numbers[v] : (c.kind == INVERSION ? got.inversion[v] : got.exact_change[v]);
                if (x != 0)
                    value = x;
            }
        EXPECT_EQ(c.read, value);
    }
}

TEST(CrfTest, RefusedMappingNumberLeavesOutputAndDictionaryAlone)
{
    Reaction rxn;
    loadRxn("CCO.CN>>CCN", rxn);
    // Stored as number + 1, 255 would become 256 and no longer fit a byte. It sits in the second
    // molecule, so a writer that checked each molecule only on reaching it would already have put
    // out the first.
    rxn.getAAMArray(1)[1] = 255;

    Array<char> buf;
    ArrayOutput out(buf);
    CrfSaver plain(out);
    EXPECT_EQ("CRF saver: bad AAM value: 256", errorOf([&] { plain.saveReaction(rxn); }));
    EXPECT_EQ(0, buf.size());

    LzwDict dict;
    // Initialized here rather than by the writer, so that its size can be compared before and
    // after the refused save.
    dict.init(256, 16);
    int size = dict.getSize();
    Array<char> coded;
    EXPECT_EQ("CRF saver: bad AAM value: 256", errorOf([&] { saveCoded(dict, rxn, coded); }));
    EXPECT_EQ(0, coded.size());
    EXPECT_EQ(size, dict.getSize());

    // Here the stored value would be -2 + 1 = -1. The number -1 itself still fits, as byte 0.
    rxn.getAAMArray(1)[1] = -2;
    EXPECT_EQ("CRF saver: bad AAM value: -1", errorOf([&] { plain.saveReaction(rxn); }));

    // The largest number a reader accepts is refused without overflowing.
    rxn.getAAMArray(1)[1] = 2147483647;
    EXPECT_EQ("CRF saver: bad AAM value: 2147483648", errorOf([&] { plain.saveReaction(rxn); }));
}

// Without the stored order the atoms come back in record order and the marks
// follow them; with it the atoms come back where they were.
TEST(CrfTest, OrderingKeepsAtomsInPlace)
{
    Reaction rxn;
    loadRxn("[OH:3][CH2:2][CH:1]([NH2:4])CS>>[NH2:1][CH:2]=O", rxn);
    Molecule& reactant = rxn.getMolecule(0);
    reactant.inversion[2] = 2;
    // Bond marks are indexed by edge, so the edge is looked up from its two atoms: 2-3 is the bond
    // from carbon to nitrogen, 4-5 the one from carbon to sulfur.
    reactant.reacting_center[reactant.findEdgeIndex(2, 3)] = 8;
    reactant.reacting_center[reactant.findEdgeIndex(4, 5)] = 4;

    for (bool ordering : {false, true})
    {
        SCOPED_TRACE(ordering);
        Reaction back;
        loadPlain(savePlain(rxn, ordering), back);
        EXPECT_EQ(describeUnordered(rxn), describeUnordered(back));
        if (ordering)
        {
            EXPECT_EQ(describe(rxn), describe(back));
        }
    }
    // Guards the test itself: if these atoms happened to keep their places without the stored
    // order, the equality above would prove nothing about save_ordering.
    Reaction back;
    loadPlain(savePlain(rxn, false), back);
    EXPECT_NE(describe(rxn), describe(back));
}

TEST(CrfTest, SharedDictionary)
{
    Reaction rxn;
    loadRxn("[CH3:1][CH2:2][OH:3].[Na+]>>[CH3:1][CH:2]=[O:3] |^1:3|", rxn);
    // The two reactants are molecules 0 and 1, so index 2 is the product; its bond 1 is the double
    // bond to oxygen.
    rxn.getReactingCenterArray(2)[1] = 4;

    // Not initialized here: the first coded save has to do that, as the assertion after it checks.
    LzwDict dict;
    Array<char> r1, r2;
    saveCoded(dict, rxn, r1);
    ASSERT_TRUE(dict.isInitialized());
    saveCoded(dict, rxn, r2);
    // The second record profits from the entries the first one added.
    EXPECT_LT(r2.size(), r1.size());

    Reaction back;
    // The dictionary has grown since r1 was written. Reading it must still work, so entries may be
    // added but must not change meaning.
    loadCoded(dict, r1, back);
    EXPECT_EQ(describe(rxn), describe(back));
    loadCoded(dict, r2, back);
    EXPECT_EQ(describe(rxn), describe(back));

    // Without the entries added by the first record, the codes in r2 refer to nothing known. The
    // load has to fail in some way; the wording is left open.
    LzwDict fresh;
    fresh.init(256, 16);
    EXPECT_NE("no error", errorOf([&] { loadCoded(fresh, r2, back); }));
}

// A plain record's molecule blocks coded afterwards on the same dictionary
// state give the coded record, so records can be made outside the
// dictionary's lock and only coded under it.
TEST(CrfTest, PlainRecordCodedLaterEqualsCodedRecord)
{
    Reaction first, rxn;
    loadRxn("CCO>>CC=O", first);
    loadRxn("c1ccccc1[CH2:1][OH:2].O>N>c1ccccc1[CH:1]=[O:2]", rxn);

    LzwDict a, b;
    Array<char> scratch;
    // Brings both dictionaries to the same state, one that is no longer empty. One then codes the
    // record directly, the other codes the bytes of the plain record.
    saveCoded(a, first, scratch);
    saveCoded(b, first, scratch);

    Array<char> coded;
    saveCoded(a, rxn, coded);

    Array<char> plain;
    {
        ArrayOutput out(plain);
        CrfSaver(out).saveReaction(rxn);
    }
    // These bytes stay uncoded at the front of a coded record too. The length of 4 holds for this
    // reaction, whose counts are small enough for one byte each and which has a catalyst; without
    // one the header would be a byte shorter.
    const int header = 4; // counts, flags and the catalyst count
    Array<char> later;
    later.copy(plain.ptr(), header);
    {
        ArrayOutput out(scratch);
        LzwEncoder encoder(b, out);
        for (int i = header; i < plain.size(); i++)
            encoder.send((unsigned char)plain[i]);
        // The encoder holds back the match it is still extending, so the scratch buffer is
        // complete only after finish().
        encoder.finish();
    }
    later.concat(scratch);
    EXPECT_EQ(bytesOf(coded), bytesOf(later));
    // Equal sizes matter for what follows: a record coded next on either dictionary starts from
    // the same number of entries.
    EXPECT_EQ(a.getSize(), b.getSize());
}

TEST(CrfTest, DamagedRecords)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    // The message shows which layer noticed the damage: bytes missing from a count, the flags or
    // the mapping are reported by the scanner, a molecule missing where the counts promise one by
    // the loader.
    const Case cases[] = {
        {"no bytes", {}, "scanner: readByte(): end of buffer"},
        {"counts only", {0x01, 0x00}, "scanner: readByte(): end of buffer"},
        {"a molecule missing", {0x01, 0x00, 0x01}, "CRF loader: unexpected end of the record"},
        {"a huge count", {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x00, 0x00, 0x06, 0xE0},
         "CRF loader: unexpected end of the record"},
        {"a mapping byte missing", {0x01, 0x00, 0x01, 0x06, 0xE0}, "scanner: readByte(): end of buffer"},
        {"more than five count bytes", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00},
         "scanner: readPackedUInt(): more than 5 bytes"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Reaction rxn;
        EXPECT_EQ(c.message, errorOf([&] { loadPlain(c.bytes, rxn); }));
    }

    // A mapping byte 0 reads as -1; any nonzero flags byte means mapping
    // bytes follow.
    Reaction rxn;
    // The stored byte is the number plus 1, so 0 reads as -1 and, in the next record, 5 reads as
    // 4. With flags 0 no mapping bytes follow and the atom gets number 0.
    loadPlain(Bytes({0x01, 0x00, 0x01, 0x06, 0xE0, 0x00}), rxn);
    EXPECT_EQ(-1, rxn.getAAM(0, 0));
    loadPlain(Bytes({0x00, 0x01, 0x02, 0x00, 0x06, 0xE0, 0x05}), rxn);
    EXPECT_EQ(4, rxn.getAAM(0, 0));
    loadPlain(Bytes({0x01, 0x00, 0x00, 0x06, 0xE0}), rxn);
    EXPECT_EQ(0, rxn.getAAM(0, 0));
}

// Coordinate blocks in the record's own stream, plain and coded on
// dictionaries whose codes end on byte boundaries and whose do not.
TEST(CrfTest, CoordinatesInTheRecord)
{
    Reaction rxn;
    loadRxn("[CH3:1][OH:2]>>[CH2:1]=[O:2] |^1:0|", rxn);
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
    {
        Molecule& mol = rxn.getMolecule(i);
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            mol.setAtomXyz(v, 1.5f * v + i, -0.5f * v, 0);
        mol.has_xyz = true;
    }

    // Width 0 stands for the plain record without a dictionary. Codes of 12 bits need not fill
    // whole bytes, three of them taking 4.5, so writer and reader have to agree on where the
    // coordinate bytes start.
    for (int width : {0, 16, 12})
    {
        SCOPED_TRACE(width);
        LzwDict dict;
        if (width != 0)
            dict.init(256, width);
        Array<char> record;
        {
            ArrayOutput out(record);
            // Built in place because the constructor depends on the width. The enclosing block
            // ends the saver and its output before the record is read.
            std::optional<CrfSaver> saver;
            if (width != 0)
                saver.emplace(dict, out);
            else
                saver.emplace(out);
            saver->xyz_output = &out;
            // Coordinates are compared atom by atom below, which needs the atoms back at their old
            // indexes.
            saver->save_ordering = true;
            saver->saveReaction(rxn);
        }
        Reaction back;
        BufferScanner scanner(record);
        std::optional<CrfLoader> loader;
        if (width != 0)
            loader.emplace(dict, scanner);
        else
            loader.emplace(scanner);
        // The coordinates come from the scanner that also supplies the codes, so a decoder reading
        // ahead would swallow part of them. The end-of-file check shows that nothing is left over
        // either.
        loader->xyz_scanner = &scanner;
        loader->loadReaction(back);
        EXPECT_TRUE(scanner.isEOF());
        ASSERT_EQ(describe(rxn), describe(back));
        for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
            for (int v = 0; v < rxn.getMolecule(i).vertexCount(); v++)
            {
                Vec3f want = rxn.getMolecule(i).getAtomXyz(v);
                Vec3f got = back.getMolecule(i).getAtomXyz(v);
                // The tolerance allows for coordinates that do not come back bit for bit.
                EXPECT_NEAR(want.x, got.x, 0.01);
                EXPECT_NEAR(want.y, got.y, 0.01);
            }
    }
}
