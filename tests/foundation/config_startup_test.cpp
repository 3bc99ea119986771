#include "foundation/config/config_memory.h"
#include "foundation/config/loading.h"
#include "foundation/config/partitions.h"
#include "foundation/config/startup.h"
#include "foundation/config/system_pointers.h"
#include "foundation/database/checksums.h"
#include "foundation/database/listings.h"
#include "foundation/database/ownership.h"
#include "foundation/database/regions.h"
#include "foundation/executive/directory.h"
#include "foundation/system/error_log.h"
#include "foundation/time/clock.h"
#include "tests/foundation/database_fixture.h"
#include "tests/support/console.h"
#include "tests/support/doubles/text_tables.h"
#include "tests/support/kernel.h"
#include "tests/support/process.h"

#include <random>

using namespace korva;
using namespace korva::test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

TEST(ConfigStartup, SurvivesBlankMemory)
{
    _set_t({2000, 1, 1}, {0, 0, 0, 0}, 0);
    EXPECT_EQ(outputOf(restartConfiguration),
              "Configuration type not set: Assuming non-partitioned KORVA configuration\r\n"
              "Partition 0: Configuration is not valid: will NOT copy to SRAM\n");
    cfg_CheckTheTime();
    cfg_ResetNvramBlock();
    EXPECT_EQ(currentMoment().date.year, 2000);
    EXPECT_EQ(cfg_TestUserflag(), 0);
    EXPECT_EQ(cfg_GetConfigSize(), 0U);
    EXPECT_FALSE(hasTable("ANY"));
    EXPECT_EQ(_kernel_error_log("nowhere to go"), 1);
}

TEST(ConfigStartup, SurvivesRandomDamage)
{
    loadConfiguration("partitions 2\npartition all\n" + describeWords("A elements", {1}) + describeWords("Z", {2}));
    createWords("B", NVRAM_TBL | CHECKSUM_FLAG, 2, {3});
    _kernel_error_log("first");
    auto* memory = fromAddress<std::uint8_t>(kConfigBase);
    const make_config::Bytes healthy(memory, memory + cfg_GetConfigSize() + 400);

    std::mt19937 random(1);
    for (int round = 0; round < 150; ++round) {
        placeImage(healthy);
        for (int i = 0; i < 25; ++i)
            memory[random() % healthy.size()] = random();
        cfg_CheckConfigType();
        cfg_ClearNvramTrailer();
        for (const char* name : {"A", "B", "Z"}) {
            wordsOf(name);
            J581_PrintTableTID(name, 0);
            TID* tid = nullptr;
            create_table(nullptr, 3, 4, NVRAM_TBL, name, &tid);
        }
        _kernel_error_log("second");
        J581_VerifyDatabase();
        J581_DumpDatabase();
        dbmr_clean();
        takeConsoleOutput();
    }
}

TEST(ConfigStartup, ReplacesAnImplausibleClockByTheHeadersStamp)
{
    _set_t({2019, 6, 7}, {0, 8, 9, 10}, 0);
    loadConfiguration();
    for (const auto& [year, expected] : {std::pair{2011, 2019}, {2012, 2012}, {2037, 2037}, {2038, 2019}}) {
        _set_t({year, 1, 1}, {0, 0, 0, 0}, 0);
        cfg_CheckTheTime();
        EXPECT_EQ(currentMoment().date.year, expected);
    }
}

TEST(ConfigStartup, NvramTablesSurviveARestartAndRamTablesComeBackEmpty)
{
    inEarlierRun([] {
        loadConfiguration(describeWords("CONFIG", {5}));
        tableRecords<be32>("CONFIG")[0] = 6;
        createWords("VOLATILE", RAM_TBL, 4, {1, 2});
        TID* kept = createWords("KEPT", NVRAM_TBL | CHECKSUM_FLAG, 4, {3, 4});
        runProcess("LOCK", 100, [kept] { lock_table(kept, EXCLUSIVE_FLAG); });
    });
    restartConfiguration();

    EXPECT_THAT(wordsOf("CONFIG"), ElementsAre(5));
    EXPECT_THAT(wordsOf("KEPT"), ElementsAre(3, 4));
    EXPECT_THAT(wordsOf("VOLATILE"), IsEmpty());
    EXPECT_EQ(locateRecord<be32>(tableNamed("VOLATILE")), nullptr);
    EXPECT_EQ(J581_VerifyDatabase(), 1);

    TID* tid = nullptr;
    EXPECT_EQ(create_table(nullptr, 4, 4, NVRAM_TBL | CHECKSUM_FLAG, "KEPT", &tid), DB_EXISTS);
    EXPECT_THAT(wordsOf("KEPT"), ElementsAre(3, 4));
    EXPECT_EQ(create_table(nullptr, 4, 4, RAM_TBL, "VOLATILE", &tid), DB_EXISTS);
    EXPECT_EQ(*locateRecord<be32>(tid), 0U);
}

TEST(ConfigStartup, ListedTablesDoWithoutTheirRamCopy)
{
    loadConfiguration(describeWords("FIRST", {1}) + describeWords("SKIPPED", {1}) + describeWords("LAST", {1}));
    createWords("RUNTIME", NVRAM_TBL, 1);
    embedText("ConfigInNvramTable", " \tfirst table\r\n#SKIPPED\nRUNTIME\nUNKNOWN\n\nLAST");
    cfg_ConfigStayInNvram();
    for (const auto& [name, stays] : {std::pair{"FIRST", true}, {"SKIPPED", false}, {"RUNTIME", false}, {"LAST", true}})
        EXPECT_EQ((tableNamed(name)->control & USE_DATA_IN_NVRAM) != 0, stays) << name;
    EXPECT_EQ(J581_VerifyDatabase(), 1);
}

TEST(ConfigStartup, DoesNotHideDamageToAnIdentifier)
{
    loadConfiguration();
    createWords("VOLATILE", RAM_TBL, 4, {1})->table_name[7] = 'X';
    restartConfiguration();
    EXPECT_EQ(J581_VerifyDatabase(), 0);
}

TEST(SystemPointers, AnswerForASinglePartition)
{
    loadConfiguration();
    const std::pair<int, std::uint32_t> answers[] = {
        {0, 0x5001015C},  {2, 0x50010128},  {5, 0x5001015C},  {7, 0},           {13, 0x50010000},
        {14, 0},          {25, 0},          {27, 0x50010128}, {36, 0},          {40, 0x50010000},
        {57, 0x5001001C}, {84, 0x5001011A}, {85, 0x5001011E}, {90, 0x50010060}, {91, 0x50010064},
    };
    for (const auto& [id, expected] : answers) {
        std::uint32_t answer = 1;
        EXPECT_EQ(g_sysptr(id, &answer), 0) << id;
        EXPECT_EQ(answer, expected) << id;
    }
    EXPECT_EQ(s_sysptr(kSysGlobalTableRoot, 1), -1);

    std::uint32_t trailer = 1;
    EXPECT_EQ(g_sysptr(kSysTrailer, &trailer), -1);
    s_sysptr(kSysTrailerAlias, 77);
    EXPECT_EQ(systemPointer(kSysTrailer), 77U);
    restartConfiguration();
    EXPECT_EQ(ownHeader()->end.nvram_trailer, 0U);
    EXPECT_EQ(ownHeader()->end.header_crc, korva::crc32(ownHeader(), 290));
}

TEST(SystemPointers, AnswerForTheCallersPartition)
{
    loadConfiguration("partitions 2");
    s_sysptr(kSysWinBlocks, 10);
    const auto second = [] {
        EXPECT_EQ(systemPointer(kSysWinBlocks), 0U);
        EXPECT_EQ(*fromAddress<std::uint32_t>(systemPointer(kSysNodeIdAddress)), 2U);
        EXPECT_EQ(systemPointer(kSysTableRoot), systemPointer(kSysPartitionTableRoot + 1));
        s_sysptr(kSysNodeIdAddress, 9);
        EXPECT_THAT(outputOf([] { systemPointer(kSysNodeIdAddress); }),
                    HasSubstr("ERROR: Invalid 'System_Node_id' (9) for partition #2"));
    };
    runProcess("PART", 100, second, 1);
    EXPECT_EQ(systemPointer(kSysWinBlocks), 10U);
    EXPECT_EQ(systemPointer(kSysTrailer), kConfigBase + 1350);
    EXPECT_EQ(systemPointer(kSysProcessDirectory), toAddress(global_kerndir_ptr) + 52);

    global_nvhead_valid = 0;
    for (const int id : {13, 24, 25, 26, 28, 41})
        EXPECT_EQ(systemPointer(id), 0U) << id;
}

TEST(SystemPointers, AnUnsupportedIdCostsAPause)
{
    for (const int id : {-1, 1, 18, 32, 46, 93}) {
        std::uint32_t answer = 5;
        EXPECT_GE(ticksTakenBy([&] { EXPECT_EQ(g_sysptr(id, &answer), -1) << id; }), 2000U);
        EXPECT_EQ(answer, 5U);
    }
    EXPECT_EQ(outputOf([] { EXPECT_EQ(s_sysptr(2, 255), -1); }),
              "\r\n****\r\nERROR: s_sysptr: unsupported id=2 val=0xff\r\n");
}

} // namespace
