// The meta record and section info checks, and the prepared record's bit
// list.
#include <gtest/gtest.h>

#include <vector>

#include "pg_common/vorzo_pg_fp_data.h"
#include "pg_common/vorzo_pg_section_format.h"

using namespace vorzo_pg;

namespace
{
MetaInfo goodMeta()
{
    return MetaInfo{0, 10, 146, 8, 0, 12, 1, 112, 1};
}

SectionInfo goodInfo()
{
    SectionInfo info{};
    info.structures = 10;
    info.map_pages = 146;
    info.fp_pages = 8;
    info.bin_pages = 1;
    info.pages = 18 + 146 + 8 + 1;
    info.cmf_bin = 0;
    info.xyz_bin = -1;
    return info;
}
} // namespace

TEST(IndexFormat, MetaRecordFields)
{
    EXPECT_NO_THROW(checkMetaInfo(goodMeta(), 300));
    struct Case
    {
        int field;
        int value;
    };
    const Case bad[] = {{0, 1}, {1, -1}, {2, 145}, {3, 0}, {3, 131073}, {4, 101}, {5, 13},
                        {6, 0}, {6, 30000}, {7, 111}, {7, 300}, {8, 3}};
    for (const Case& c : bad)
    {
        SCOPED_TRACE(testing::Message() << "field " << c.field << " = " << c.value);
        MetaInfo meta = goodMeta();
        reinterpret_cast<int32_t*>(&meta)[c.field] = c.value;
        try
        {
            checkMetaInfo(meta, 300);
            ADD_FAILURE();
        }
        catch (tarvic::Exception& e)
        {
            EXPECT_STREQ("vorzo index: internal error: corrupted meta page", e.message());
        }
    }
}

TEST(IndexFormat, SectionInfoFields)
{
    MetaInfo meta = goodMeta();
    EXPECT_NO_THROW(checkSectionInfo(goodInfo(), meta, 112, 112 + 173));
    std::vector<SectionInfo> bad;
    for (int i = 0; i < 8; i++)
        bad.push_back(goodInfo());
    bad[0].structures = 70000;
    bad[1].map_pages = 145;
    bad[2].fp_pages = 9;
    bad[3].bin_pages = -1;
    bad[4].pages = 100;
    bad[5].cmf_bin = 1;
    bad[6].xyz_bin = -2;
    bad[7].structures = -1;
    for (size_t i = 0; i < bad.size(); i++)
    {
        SCOPED_TRACE(i);
        EXPECT_THROW(checkSectionInfo(bad[i], meta, 112, 112 + 173), SectionFormatError);
    }
    // The section must lie inside the relation.
    EXPECT_THROW(checkSectionInfo(goodInfo(), meta, 112, 112 + 172), SectionFormatError);
}

TEST(PreparedRecord, SetBitsAreListedAscending)
{
    VorzoPgFpData data;
    const char bytes[] = {(char)0x81, 0, (char)0x02};
    data.setFingerPrints(bytes, 24);
    std::vector<int> bits;
    for (int i = data.bitBegin(); i != data.bitEnd(); i = data.bitNext(i))
        bits.push_back(data.getBit(i));
    EXPECT_EQ(std::vector<int>({0, 7, 17}), bits);
    data.setFingerPrints(bytes, 7);
    EXPECT_EQ(1, data.bitEnd());
    EXPECT_EQ(0, data.getBitsCount());
    EXPECT_EQ(0, data.getXyzBuf().size());
}
