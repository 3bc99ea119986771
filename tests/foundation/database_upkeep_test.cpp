/*
 * Checks that damaged tables are detected, that memory regions are listed and cleaned, and that
 * records can be copied between a table and its namesake in another partition. The cases load a
 * configuration, add tables at run time and then alter descriptors or data directly. Which tables
 * a call sees depends on the partition of the calling process, so work on the second partition
 * runs in a process started there. Area numbers of partitions are one higher than the partition
 * index used to start a process.
 */
#include "foundation/config/config_memory.h"
#include "foundation/database/bits.h"
#include "foundation/database/checksums.h"
#include "foundation/database/images.h"
#include "foundation/database/regions.h"
#include "foundation/executive/semaphore.h"
#include "foundation/memory/nv_heap.h"
#include "foundation/system/error_log.h"
#include "tests/foundation/database_fixture.h"
#include "tests/support/console.h"
#include "tests/support/process.h"

using namespace korva;
using namespace korva::test;
using testing::ElementsAre;

namespace {

// The array has room for one entry per possible partition and two more. get_dbmr_info fills it and
// returns the number of entries, to which the vector is then cut.
std::vector<int> regions()
{
    std::vector<int> areas(MAX_NODES + 2);
    areas.resize(get_dbmr_info(areas.data()));
    return areas;
}

// Partition indexes count from zero, so 1 is the second. The steps have finished when this
// returns, and callers read variables set by them right afterwards.
void inSecondPartition(const std::function<void()>& steps)
{
    runProcess("PART", 100, steps, 1);
}

TEST(Verification, NamesTheFirstDamagedTable)
{
    // The first two changes hit bytes that hold no visible content: the name ALPHA ends before
    // index 6, and byte 7 belongs to the unused second record. Both must still count towards a
    // checksum.
    const std::function<void(TID&)> damages[] = {
        [](TID& tid) { tid.table_name[6] = 'X'; },
        [](TID& tid) { tid.db_addr[7] ^= 1; },
        [](TID& tid) {
            // The link now leads back to the parent and forms a circle. Renewing the checksum
            // leaves the link itself as the only sign of damage.
            tid.greater_node = tid.parent_node;
            renewTidChecksum(tid);
        },
        [](TID& tid) {
            // Address 4 holds no table, so the link must be rejected by its value, as the checksum
            // is correct again.
            tid.lesser_node = Ptr32<TID>::at(4);
            renewTidChecksum(tid);
        },
    };
    for (const auto& damage : damages) {
        loadConfiguration(describeWords("ALPHA capacity=2", {1}) + describeWords("ZULU", {2}));
        TID* first = tableNamed("ALPHA");
        damage(*first);
        // ZULU is damaged as well, to show that the table reported is the first one met and not
        // the last.
        tableNamed("ZULU")->tbl_checksum += 1;
        EXPECT_EQ(J581_VerifyDatabase(), 0);
        EXPECT_EQ(J581_VerifyTidChecksumGetInvTID(), first);
        // The first query also clears the stored result, so asking again yields null.
        EXPECT_EQ(J581_VerifyTidChecksumGetInvTID(), nullptr);
    }
}

TEST(Verification, MendsACountThatWasSetInPlace)
{
    loadConfiguration();
    // A count of 12 lies within the capacity of 200 and stays. The 300 of table B is cut to 200,
    // and verification still reports success.
    createWords("A", RAM_TBL, 200)->valid_records = 12;
    createWords("B", RAM_TBL, 200)->valid_records = 300;
    EXPECT_EQ(J581_VerifyDatabase(), 1);
    EXPECT_EQ(tableNamed("A")->valid_records, 12);
    EXPECT_EQ(tableNamed("B")->valid_records, 200);
}

TEST(Verification, AgreesWithEveryLegitimateWrite)
{
    loadConfiguration(describeWords("CONFIG capacity=2 checksum", {1}));
    TID* tid = tableNamed("CONFIG");
    // Bit 60 lies in the second word, behind the single loaded record but within the capacity of
    // two. Setting it must bring the table checksum up to date.
    bit_access(kSetBit, nullptr, tid, 60);
    EXPECT_EQ(verify_table(tid), 0);
    createWords("RUNTIME", NVRAM_TBL | CHECKSUM_FLAG, 2, {5});
    EXPECT_EQ(J581_VerifyDatabase(), 1);
    for (const char* name : {"CONFIG", "RUNTIME"})
        EXPECT_EQ(create_table(nullptr, 2, 4, NVRAM_TBL | CHECKSUM_FLAG, name, &tid), DB_EXISTS) << name;
}

TEST(Verification, GenerationSaysWhatItSkips)
{
    loadConfiguration("partitions 1\n" + describeWords("A", {1}) + describeWords("Z in-place", {1}));
    createWords("B", RAM_TBL, 1);
    // The cause tells why a table was passed over: -4 for the root without data, -2 for B, created
    // at run time in RAM, and -3 for Z, declared in-place. The root is named ahead of its
    // children, unlike in a listing sorted by name.
    EXPECT_EQ(outputOf([] { J581_GenerateTableCSum(1); }),
              "Checking Global tables...\nSkipping table:'MMMMMMMM' cause:-4 \r\n"
              "\nChecking node #0 tables...\nSkipping table:'MMMMMMMM' cause:-4 \r\nChecking table:'A'  \r\n"
              "Skipping table:'B' cause:-2 \r\nSkipping table:'Z' cause:-3 \r\nTable check complete     \n");
}

TEST(Regions, AreListedMeasuredAndGivenSemaphores)
{
    loadConfiguration("partitions 2");
    EXPECT_THAT(regions(), ElementsAre(1, 2, -1, -2));
    const auto extent = [](int area) {
        // Both values start at 1 so that a refused area can be seen to reset them to zero.
        std::uint32_t base = 1;
        std::uint32_t size = 1;
        const db_status status = get_dbmr_node_info(area, &base, &size);
        return std::tuple(status, base, size);
    };
    EXPECT_EQ(extent(-2), std::tuple(0, 0x50010000U, 1366U));
    // Area -1 starts 52 bytes before area 1, and both end at 0x50010854: 52 + 2 * 348 + 16 is 764
    // bytes, and without the 52 it is 712.
    EXPECT_EQ(extent(-1), std::tuple(0, 0x50010558U, 52U + 2 * 348 + 16));
    EXPECT_EQ(extent(1), std::tuple(0, 0x5001058CU, 2U * 348 + 16));
    for (const int area : {0, 3, 6, -3})
        EXPECT_EQ(extent(area), std::tuple(128, 0U, 0U));

    const p2vName global = genApplID_p('C', 7, 'S', 9);
    Sid sid{};
    inSecondPartition([&] {
        // Called in the second partition, the function succeeds but leaves no semaphore to be
        // found there. The call outside that process creates it.
        EXPECT_EQ(dbmr_init(), 0);
        EXPECT_NE(sm_ident(global, &sid), p2vStatus::ok);
    });
    EXPECT_EQ(dbmr_init(), 0);
    EXPECT_EQ(sm_ident(global, &sid), p2vStatus::ok);
}

TEST(Regions, CleaningDropsAllThatCameAtRunTime)
{
    loadConfiguration("partitions 2\npartition all\n" + describeWords("CONFIG", {1}));
    TID* resized = nullptr;
    // CONFIG was loaded with one record, so asking for five makes it outgrow its configured place.
    create_table(nullptr, 5, 4, NVRAM_TBL, "CONFIG", &resized);
    createWords("SHARED", NVRAM_TBL | GLOBAL_TBL, 1);
    inSecondPartition([] { createWords("RUNTIME", NVRAM_TBL, 1); });
    _kernel_error_log("old");

    dbmr_clean();
    // The configured content of CONFIG survives in the second partition, while the tables created
    // at run time are gone, the global one included.
    inSecondPartition([] {
        EXPECT_THAT(wordsOf("CONFIG"), ElementsAre(1));
        EXPECT_FALSE(hasTable("RUNTIME") || hasTable("SHARED"));
    });
    // A descriptor pointer obtained before cleaning no longer leads to a record. The first heap
    // block has no successor, which means that the heap is one piece again.
    EXPECT_EQ(locateRecord<be32>(resized), nullptr);
    EXPECT_EQ(firstNvBlock()->next.address(), 0U);
    EXPECT_EQ(baseHeader().sys_stat_anchor, 0U);
    EXPECT_EQ(J581_VerifyDatabase(), 1);
}

TEST(Regions, CleaningDropsARootInTheHeap)
{
    loadConfiguration();
    // The anchor now points to a table in the heap. Cleaning empties the heap, so the anchor has
    // to be cleared too or it would dangle.
    baseHeader().dbase_anchor = createWords("ROOT", NVRAM_TBL, 1);
    EXPECT_THAT(regions(), ElementsAre(0, -3));
    dbmr_clean();
    EXPECT_EQ(baseHeader().dbase_anchor.address(), 0U);
}

// The calling partition holds a full DATA table of three records. The second partition, area 2,
// holds its namesake with four records and room for five, and `image` points to that one.
struct Images : testing::Test {
    void SetUp() override
    {
        loadConfiguration("partitions 3");
        createWords("DATA", NVRAM_TBL | CHECKSUM_FLAG, 3, {1, 2, 3});
        inSecondPartition([this] { image = createWords("DATA", NVRAM_TBL | CHECKSUM_FLAG, 5, {10, 20, 30, 40}); });
    }

    TID* image = nullptr;
};

TEST_F(Images, AreFoundByArea)
{
    TID* tid = nullptr;
    std::int32_t offset = 1;
    EXPECT_EQ(find_image_table("data", &tid, &offset, 2), 0);
    EXPECT_EQ(std::pair(tid, offset), std::pair(image, 0));
    // Area 3 exists but has no such table, while area 4 exceeds the three partitions. The failed
    // search also resets the table pointer to null.
    EXPECT_EQ(find_image_table("DATA", &tid, &offset, 3), DB_NOT_FOUND);
    EXPECT_EQ(find_image_table("DATA", &tid, &offset, 4), DB_BAD_AREA);
    EXPECT_EQ(tid, nullptr);
}

TEST_F(Images, ExchangeRecordsAndKeepTheirChecksums)
{
    be32 word = 0;
    // Record 3 of the image, 40, goes to its record 0. Records 1 and 2 are then copied from the
    // local table to the image, giving 40, 2, 3, 40, and record 0 is copied back, giving 40, 2, 3.
    EXPECT_EQ(read_image("DATA", 3, 2, &word), 0);
    EXPECT_EQ(write_image("DATA", 0, 2, &word), 0);
    EXPECT_EQ(verify_table(image), 0);
    EXPECT_EQ(update_image("DATA", 1, 2, 2), 0);
    EXPECT_EQ(update_local("DATA", 0, 1, 2), 0);
    EXPECT_THAT(wordsOf("DATA"), ElementsAre(40, 2, 3));
    inSecondPartition([] { EXPECT_THAT(wordsOf("DATA"), ElementsAre(40, 2, 3, 40)); });
    EXPECT_EQ(verify_table(image) | verify_table(tableNamed("DATA")), 0);
}

TEST_F(Images, NeverOverrunEitherTable)
{
    be32 words[4] = {0, 0, 0, 9};
    // Index 4 is within the image's capacity but behind its four valid records, so reading is
    // refused.
    EXPECT_EQ(read_image("DATA", 4, 2, words), 4);
    EXPECT_EQ(write_image("DATA", -1, 2, words), 4);
    // Records 2 and 3 exist in the image, but the local table has room for three only. In the
    // other direction, records 2 to 4 would fit the image, but the local table has no records 3
    // and 4.
    EXPECT_EQ(update_local("DATA", 2, 2, 2), 4);
    EXPECT_EQ(update_image("DATA", 2, 3, 2), 8);
    // The buffer holds four words and the table three, so three are copied and the 9 at the end
    // stays.
    EXPECT_EQ(j581_copy_local_tbl("DATA", words, sizeof words), 3);
    EXPECT_THAT(words, ElementsAre(1U, 2U, 3U, 9U));

    TID* wider = nullptr;
    // The local records are now 8 bytes wide and those of the image 4, so not even one record may
    // be exchanged.
    create_table(nullptr, 3, 8, RAM_TBL, "DATA", &wider);
    EXPECT_EQ(update_image("DATA", 0, 1, 2), 4);
}

} // namespace
