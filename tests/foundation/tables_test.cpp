/*
 * Checks how tables are created, found by name, resized and walked as a tree. Each test loads a
 * configuration, adds tables with createWords or create_table and looks at the result through the
 * lookup calls. Several tests then damage headers, data or links by hand to see that lookups and
 * walks end with a status instead of following them. The order in which tables are created shapes
 * the tree, so the tree test depends on it.
 */
#include "foundation/config/config_memory.h"
#include "foundation/database/checksums.h"
#include "foundation/database/table_data.h"
#include "foundation/database/tree.h"
#include "foundation/memory/nv_heap.h"
#include "foundation/support/text.h"
#include "tests/foundation/database_fixture.h"
#include "tests/support/doubles/logger.h"
#include "tests/support/process.h"

#include <algorithm>

using namespace korva;
using namespace korva::test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Joins the first letters of the tables in the order visited, so names in one test must differ
// there. The walk's own result tells whether it met damage.
std::string namesBelow(TID* root, TreeOrder order, bool expectSound = true)
{
    std::string names;
    EXPECT_EQ(walkTree(root, order, [&](TID& tid) { names += tid.table_name[0]; }), expectSound);
    return names;
}

TEST(Tables, AreFoundByTheirFirstEightCharactersInAnyCase)
{
    loadConfiguration(describeWords("LONGNAME capacity=9", {1, 2}));
    createWords("short", RAM_TBL, 1);
    // The ninth character is ignored, whereas a name that is too short, such as SHOR below, does
    // not match.
    EXPECT_EQ(tableNamed("longnames"), tableNamed("LONGNAME"));
    EXPECT_TRUE(hasTable("SHORT"));
    EXPECT_FALSE(hasTable("SHOR"));

    // Points at itself to start non-null, so the null seen afterwards came from get_tbl.
    void* data = &data;
    EXPECT_EQ(get_tbl("SHORT", &data), 0);
    EXPECT_EQ(data, nullptr);
    std::int32_t capacity = 0;
    std::int32_t valid = 0;
    get_table_parameters(tableNamed("LONGNAME"), &capacity, &valid, nullptr, nullptr);
    EXPECT_EQ(std::pair(capacity, valid), std::pair(9, 2));

    // Spoiling the header checksum of the root is enough to make a sound table below it
    // unreachable.
    tableNamed(root_name)->tid_checksum += 1;
    EXPECT_FALSE(hasTable("LONGNAME"));
}

TEST(Tables, GlobalOnesAreSeenByEveryPartition)
{
    loadConfiguration("partitions 2");
    createWords("SHARED", RAM_TBL | GLOBAL_TBL, 1, {7});
    createWords("PRIVATE", RAM_TBL, 1);
    const auto second = [] {
        EXPECT_THAT(wordsOf("SHARED"), ElementsAre(7));
        EXPECT_FALSE(hasTable("PRIVATE"));
        // The name is free here although the first partition has a PRIVATE of its own.
        EXPECT_EQ(partitionOf(createWords("PRIVATE", NVRAM_TBL, 1)->control), 1);
    };
    runProcess("PART", 100, second, 1);
}

TEST(Tables, ARefusedCreationChangesNothing)
{
    loadConfiguration();
    createWords("KEPT", NVRAM_TBL, 2, {1, 2});
    // 0x40000001 records of four bytes wrap to a size of 4 in 32 bits, so the multiplication must
    // be checked. The KEPT cases ask for another record size and for too much memory; neither may
    // cost the existing table its data.
    const struct {
        const char* name;
        std::int32_t capacity;
        std::uint32_t size;
        std::uint16_t control;
        db_status status;
    } cases[] = {
        {"NEW", 1, 65536, RAM_TBL, 4},          {"NEW", -1, 4, RAM_TBL, 4},
        {"NEW", 1, 4, RAM_TBL | NVRAM_TBL, 64}, {"NEW", 1, 4, GLOBAL_TBL | RAM_TBL, 64},
        {"NEW", 0x40000001, 4, RAM_TBL, 0x800}, {"NEW", 0x1000000, 1, NVRAM_TBL, 0x800},
        {"KEPT", 2, 8, NVRAM_TBL, 0x2004},      {"KEPT", 0x1000000, 4, NVRAM_TBL, 0x800},
    };
    for (const auto& [name, capacity, size, control, status] : cases) {
        TID* tid = nullptr;
        EXPECT_EQ(create_table(nullptr, capacity, size, control, name, &tid), status) << capacity << " x " << size;
    }
    // Only the excessive record size is logged; the other refusals are told by status alone.
    EXPECT_THAT(takeLoggedLines(), ElementsAre("E101: CreateTbl: RecordSize (65536) exceeds limit (65K)"));
    EXPECT_FALSE(hasTable("NEW"));
    EXPECT_THAT(wordsOf("KEPT"), ElementsAre(1, 2));
    // The third block of the heap is still free, so the refused requests left no memory allocated.
    EXPECT_EQ(nextNvBlock(*nextNvBlock(*firstNvBlock()))->in_use, 0U);
}

TEST(Tables, TakeTheirShapeFromTheRequest)
{
    loadConfiguration();
    // Element 0 is four bytes at offset 0. Element 1 is a masked word at 0x10, so the derived
    // record size is 16 + 4 = 20.
    static const be16 definition[] = {2, 0, 4, 0x8010, 0x00F0};
    TID* tid = nullptr;
    ASSERT_EQ(create_table(reinterpret_cast<const RecordDefinition*>(definition), 3, 0, RAM_TBL | MULTI_ELEMENT,
                           "DERIVED", &tid),
              0);
    EXPECT_EQ(tid->record_size, 20);
    EXPECT_EQ(tid->elements, 2);

    ASSERT_EQ(create_table(nullptr, 9, 0, RAM_TBL | BIT_TABLE, "BITS", &tid), 0);
    // Nine bits are rounded up to two bytes.
    EXPECT_EQ(storedData(*tid).size(), 2U);

    ASSERT_EQ(create_table(nullptr, 1, 4, RAM_TBL | MULTI_ELEMENT, "BARE", &tid), 0);
    // Creation accepts several elements without a definition, and only the lookup reports that it
    // is missing.
    EXPECT_EQ(find_table("BARE", &tid), DB_NO_RECORD_DEF);

    static be32 supplied[] = {8, 9};
    // For this kind of table the argument brings in the address of the data and takes back the
    // TID. The words are static because the table uses them where they lie.
    tid = reinterpret_cast<TID*>(supplied);
    ASSERT_EQ(create_table(nullptr, 2, 4, EPROM_TBL, "FIXED", &tid), 0);
    EXPECT_THAT(wordsOf("FIXED"), ElementsAre(8, 9));
}

TEST(Tables, AResizedNvramTableStartsEmpty)
{
    loadConfiguration(describeWords("ALPHA", {1, 1, 1, 1}) + describeWords("BETA", {5}));
    const make_config::Bytes stored(storedData(*tableNamed("ALPHA")).begin(), storedData(*tableNamed("ALPHA")).end());
    const std::uint8_t* oldPlace = tableNamed("ALPHA")->db_addr;
    TID* tid = nullptr;
    for (const std::int32_t capacity : {0x100000, 0x100001, 0x100002, 0x100003, 0x100004}) {
        ASSERT_EQ(create_table(nullptr, capacity, 4, NVRAM_TBL, "ALPHA", &tid), DB_EXISTS);
        EXPECT_EQ(tid->valid_records, 0);
        // Each pass leaves 0xFF in record 7, so the next one would find it if its area were not
        // cleared.
        EXPECT_EQ(std::exchange(*locateRecord<be32>(tid, 7), 0xFF), 0U);
    }
    // The first resize must move away from the loaded configuration without altering the bytes
    // there.
    EXPECT_TRUE(std::ranges::equal(stored, std::span(oldPlace, stored.size())));
    EXPECT_EQ(J581_VerifyDatabase(), 1);
}

TEST(Tables, RecordsThatFailTheirChecksumAreDropped)
{
    loadConfiguration();
    TID* tid = createWords("GUARDED", NVRAM_TBL | CHECKSUM_FLAG, 2, {1});
    *locateRecord<be32>(tid) = 2;
    // The direct write made the data disagree with its checksum, so creating the table again keeps
    // it but empties it.
    EXPECT_EQ(create_table(nullptr, 2, 4, NVRAM_TBL | CHECKSUM_FLAG, "GUARDED", &tid), 0x3000);
    EXPECT_THAT(wordsOf("GUARDED"), IsEmpty());
}

TEST(Tables, GiveWholeRecordsAndNoneBeyondTheirData)
{
    loadConfiguration(R"(
        table SHIFTED elements
            pad 2
            field low u16
            record 1
            record 2
        table BITS bits=64
    )");
    // Two bytes of padding and the field make one word. Reading must start at the record, not at
    // its first field, to give 1 and 2.
    EXPECT_THAT(wordsOf("SHIFTED"), ElementsAre(1, 2));

    // Counted in bits, its valid records would reach far behind its eight bytes.
    tableNamed("BITS")->record_def = tableNamed("SHIFTED")->record_def;
    tableNamed("BITS")->record_size = 4;
    EXPECT_THAT(wordsOf("BITS"), IsEmpty());
}

TEST(Trees, AreWalkedInBothOrdersAndPastDamage)
{
    loadConfiguration();
    for (const char* name : {"D", "B", "F", "T", "Z"})
        createWords(name, RAM_TBL, 1);
    TID* root = tableNamed(root_name);
    EXPECT_EQ(namesBelow(root, TreeOrder::byName), "BDFMTZ");
    // The root's own name begins with M; D, B and F hang on its lesser side, T and Z on the other.
    EXPECT_EQ(namesBelow(root, TreeOrder::parentFirst), "MDBFTZ");

    // B now points back to its parent D, which makes a loop, and T points to an address that holds
    // no table. The walk must still visit each table once.
    tableNamed("B")->lesser_node = tableNamed("D");
    tableNamed("T")->lesser_node = Ptr32<TID>::at(0x10);
    EXPECT_EQ(namesBelow(root, TreeOrder::byName, false), "BDFMTZ");
    // Searching for A runs into the loop below B, and searching for S into the bad address below
    // T. A new table must not be linked in at either place.
    for (const char* name : {"A", "S"}) {
        TID* tid = nullptr;
        EXPECT_FALSE(hasTable(name));
        EXPECT_EQ(create_table(nullptr, 1, 4, RAM_TBL, name, &tid), DB_BAD_AREA);
    }
}

} // namespace
