/*
 * Checks the translation of a textual description into a configuration: the bytes of the records,
 * the complaints about mistakes, and whether the result can be loaded and verified. The layout
 * test looks at the parsed tables directly, the error test builds images without using them, and
 * the remaining tests go through the database functions.
 */
#include "foundation/database/bits.h"
#include "foundation/database/checksums.h"
#include "tests/foundation/database_fixture.h"

using namespace korva;
using namespace korva::test;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

TEST(MakeConfig, LaysOutFieldsBigEndian)
{
    // The first record names `pair`, so `small` before it keeps its default, and the unnamed
    // values after it fill the following fields in order. The # between quotes is text and does
    // not start a comment.
    const auto configuration = make_config::parseDescription(R"(
        table T size=20  # a comment
            field small i8 default=-2
            pad 1
            field pair u16[2]
            field text text[4]
            field real f32 at=12
            field raw bytes[3]
            record pair=0x0102,3 "# \"\x41" 1.5 c0FFee
            records 2 7
    )");
    const make_config::Bytes& bytes = configuration.tables.at(0).records;
    // One record and two repeated ones of 20 bytes each make 60.
    ASSERT_EQ(bytes.size(), 60U);
    // The default -2 becomes 0xFE, followed by one byte of padding. The text ends at offset 10,
    // and 1.5, or 3F C0 00 00, starts at 12 as demanded. Offset 20 begins the second record with
    // its 7.
    EXPECT_THAT(std::span(bytes).first(22), ElementsAre(0xFE, 0, 1, 2, 0, 3, '#', ' ', '"', 'A', 0, 0, 0x3F, 0xC0, 0, 0,
                                                        0xC0, 0xFF, 0xEE, 0, 7, 0));
}

TEST(MakeConfig, SaysWhatIsWrongAndWhere)
{
    const std::pair<const char*, const char*> cases[] = {
        {"\ntabel T", "description:2: unknown statement 'tabel'"},
        {"version", "expected: version NUMBER"},
        {"record 1", "this belongs below a table"},
        {"name \"open", "a closing quote is missing"},
        {"created 2023-02-29 00:00:00", "no such day"},
        {"include nowhere.cfg", "cannot read"},
        {"table T sise=1", "unknown option 'sise'"},
        {"table T\nfield a u24", "unknown type 'u24'"},
        {"table T size=1\nfield a u16", "the fields exceed the record size"},
        {"table T\nfield a u16\nfield b u8 at=1", "begins before the end"},
        {"table T\nfield a u8\nrecord 256", "description:3: '256' is not a number from 0 to 255"},
        {"table T\nfield a text[2]\nrecord abc", "too long for the field a"},
        {"table T\nfield a u8\nrecord 1 2", "more values than fields"},
        {"table T\nfield a u8\nrecord b=1", "unknown field 'b'"},
        {"table T\nfield a u8\nrecord\nfield b u8", "fields come before records"},
        {"table T size=1 capacity=1\nrecords 2", "table T: the records exceed the capacity"},
        {"table T size=65535 capacity=65538", "does not fit"},
        {"partitions 2\npartition 1\ntable T size=1 capacity=16700000",
         "description:3: table T: the configuration does not fit"},
        {"table NINELETTER", "1 to 8 characters"},
        {"table T\ntable t", "one of that name already"},
        {"partitions 2\npartition 2\ntable T", "no such partition"},
    };
    for (const auto& [description, complaint] : cases)
        EXPECT_THAT([text = description] { configurationImage(text); },
                    testing::ThrowsMessage<make_config::Error>(HasSubstr(complaint)));
}

TEST(MakeConfig, BuildsBitTablesAndTablesFromCode)
{
    // The second byte is 4, which sets bit 2 of that byte. Counted through the table, this is bit
    // 8 + 2 = 10.
    loadConfiguration("table BITS bits=12\nfield byte u8\nrecord 0\nrecord 4", {tableOf<be32>("WORDS", {5, 6})});
    EXPECT_EQ(bit_access(kTestBit, nullptr, tableNamed("BITS"), 10), 1);
    EXPECT_THAT(wordsOf("WORDS"), ElementsAre(5, 6));
    EXPECT_EQ(J581_VerifyDatabase(), 1);
}

TEST(MakeConfig, TheSampleLoads)
{
    loadSampleConfiguration();
    // Verification says nothing about which tables are present, so one that the sample must
    // contain is looked up as well.
    EXPECT_TRUE(hasTable("LANGINFO"));
    EXPECT_EQ(J581_VerifyDatabase(), 1);
}

} // namespace
