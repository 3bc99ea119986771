#include "foundation/config/config_memory.h"
#include "foundation/config/image_check.h"
#include "foundation/config/loading.h"
#include "foundation/config/partitions.h"
#include "foundation/config/startup.h"
#include "foundation/config/system_pointers.h"
#include "foundation/database/checksums.h"
#include "foundation/database/table_data.h"
#include "foundation/memory/allocators.h"
#include "tests/foundation/database_fixture.h"
#include "tests/support/console.h"
#include "tests/support/process.h"

#include <cstring>
#include <functional>

using namespace korva;
using namespace korva::test;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

/// An image, with its records within reach.
struct Image {
    make_config::Bytes bytes;

    template <typename Record>
    Record& at(std::uint32_t address)
    {
        return reinterpret_cast<Record&>(bytes.at(address - kConfigBase));
    }
    HeaderStart& header() { return at<HeaderStart>(kConfigBase); }
    TID& root() { return at<TID>(header().dbase_anchor.address()); }
    TID& lesser() { return at<TID>(root().lesser_node.address()); }
    PartitionSlot& slot(int index) { return at<multinode_nvhead>(kConfigBase).partitions.at(index); }
    HeaderStart& partition(int index) { return at<HeaderStart>(slot(index).node_anchor.address()); }

    template <typename Header>
    void seal()
    {
        at<Header>(kConfigBase).end.static_crc = expectedStaticCrc(at<Header>(kConfigBase));
    }
};

struct Damage {
    const char* what;
    std::function<void(Image&)> apply;
    ImageFault fault;
};

template <typename Header>
void expectRefused(const std::string& description, const std::vector<Damage>& damages)
{
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        Image image{configurationImage(description)};
        damage.apply(image);
        image.seal<Header>();
        EXPECT_EQ(checkConfigImage(image.bytes, ImageKind::built), damage.fault);
        placeImage(image.bytes);
        EXPECT_EQ(cfg_SetConfigType(), -1);
        EXPECT_EQ(std::memcmp(&baseHeader(), image.bytes.data(), image.bytes.size()), 0);
    }
}

make_config::Bytes backup()
{
    const auto* start = fromAddress<std::uint8_t>(kConfigBase);
    return {start, start + cfg_GetConfigSize()};
}

TEST(SystemCrc, IsNotTheCommonOne)
{
    EXPECT_EQ(korva::crc32("abc", 3), 0x5125E778);
    EXPECT_EQ(korva::crc32("\0\0\0", 4), 0U);
}

TEST(ConfigLoading, RecognisesASinglePartition)
{
    EXPECT_EQ(outputOf([] {
                  loadConfiguration(describeWords("ALPHA", {1, 2}));
              }),
              "Found non-partitioned KORVA configuration\nNon-partitioned KORVA configuration detected\r\n");
    EXPECT_EQ(cfg_TestUserflag(), 1);
    EXPECT_EQ(cfg_TestForDefaultedConfig(), 0);
    EXPECT_EQ(ownHeader()->end.header_crc, korva::crc32(ownHeader(), 290));
    EXPECT_THAT(wordsOf("ALPHA"), ElementsAre(1, 2));
    EXPECT_EQ(J581_VerifyDatabase(), 1);
}

TEST(ConfigLoading, RelocatesFivePartitions)
{
    std::string description = "partitions 5\nglobal\n" + describeWords("SHARED", {99});
    for (std::uint32_t i = 0; i < 5; ++i)
        description += "partition " + std::to_string(i) + "\n" + describeWords("OWN elements", {i});
    EXPECT_THAT(outputOf([&] { loadConfiguration(description); }),
                HasSubstr("Found Multi-Partition KORVA configuration: 5 partitions\n"));

    for (int partition = 0; partition < 5; ++partition) {
        const auto check = [partition] {
            EXPECT_THAT(wordsOf("OWN"), ElementsAre(partition));
            EXPECT_THAT(wordsOf("SHARED"), ElementsAre(99));
            EXPECT_EQ(partitionOf(tableNamed("OWN")->control), partition);
            EXPECT_EQ(partitionOf(tableNamed("SHARED")->control), 7);
            EXPECT_EQ(tableNamed("OWN")->parent_node.address(), systemPointer(kSysTableRoot));
            EXPECT_EQ(systemPointer(kSysNvramBase), cfg_NodeList[partition].nvhead_addr);
            EXPECT_EQ(ownHeader()->end.header_crc, korva::crc32(ownHeader(), 290));
        };
        runProcess("PART", 100, check, partition);
    }
    EXPECT_EQ(J581_VerifyDatabase(), 1);
    EXPECT_EQ(checkConfigImage(backup(), ImageKind::backup), ImageFault::none);
}

TEST(ConfigLoading, UsesTheFirstFiveFilledSlots)
{
    Image image{configurationImage("partitions 8")};
    image.slot(1).node_anchor = nullptr;
    image.seal<multinode_nvhead>();
    placeImage(image.bytes);

    EXPECT_EQ(outputOf([] { EXPECT_EQ(cfg_SetConfigType(), 0); }),
              "Found Multi-Partition KORVA configuration: 7 partitions\n"
              "WARNING: Partition count (7) exceeds allowed limit (5).\nExtra partitions will be ignored\n");
    cfg_CheckConfigType();
    EXPECT_EQ(cfg_AdjustTableAddrs(), 0);
    EXPECT_EQ(cfg_NodeCount, 5);
    EXPECT_EQ(cfg_VelmorisNode, 4);
    EXPECT_EQ(baseHeader().cfg_flags, kPartitionsDropped);
    EXPECT_EQ(cfg_NodeList[1].nvhead_addr, image.slot(2).node_anchor.address());
    EXPECT_EQ(cfg_NodeList[4].System_Node_id, 5U);
}

TEST(ConfigLoading, RefusesBlankMemoryAndAWrongCrc)
{
    EXPECT_EQ(cfg_SetConfigType(), -1);
    EXPECT_EQ(cfg_SetConfigAsType(), -1);
    placeImage(configurationImage());
    baseHeader().cfg_name[0] ^= 1;
    EXPECT_EQ(cfg_SetConfigType(), -1);
}

TEST(ConfigLoading, RefusesDamagedTreesAndSizes)
{
    using enum ImageFault;
    expectRefused<nvhead>(
        describeWords("ALPHA elements", {1}),
        {{"not used", [](Image& i) { i.header().userflag[0] = 'X'; }, badHeader},
         {"heap at 0", [](Image& i) { i.header().nvram_free = 0; }, badSize},
         {"heap beyond the end", [](Image& i) { i.header().nvram_free = kNvHeapEnd; }, badSize},
         {"wild root", [](Image& i) { i.header().dbase_anchor = Ptr32<TID>::at(0x1234); }, badTree},
         {"wild link", [](Image& i) { i.root().greater_node = Ptr32<TID>::at(0xFFFFFFF0); }, badTree},
         {"link into the header", [](Image& i) { i.root().greater_node = Ptr32<TID>::at(kConfigBase); }, badTree},
         {"cycle", [](Image& i) { i.lesser().greater_node = i.header().dbase_anchor; }, badTree},
         {"table linked twice", [](Image& i) { i.root().greater_node = i.root().lesser_node; }, badTree},
         {"another parent", [](Image& i) { i.lesser().parent_node = Ptr32<TID>::at(0x1000); }, badTree},
         {"size that wraps", [](Image& i) { i.lesser().max_records = 0x40000001; }, badTable},
         {"wild definition", [](Image& i) { i.lesser().record_def = Ptr32<const RecordDefinition>::at(8); },
          badTable}});

    make_config::Bytes cut = configurationImage();
    cut.pop_back();
    EXPECT_EQ(checkConfigImage(cut, ImageKind::built), badSize);
}

TEST(ConfigLoading, RefusesDamagedPartitions)
{
    using enum ImageFault;
    expectRefused<multinode_nvhead>(
        "partitions 2",
        {{"wild anchor", [](Image& i) { i.slot(1).node_anchor = Ptr32<nvhead>::at(0x40); }, badPartition},
         {"listed twice", [](Image& i) { i.slot(1) = i.slot(0); }, badPartition},
         {"runs into the next", [](Image& i) { i.partition(0).nvram_free += 4; }, badPartition},
         {"root elsewhere", [](Image& i) { i.partition(1).dbase_anchor = i.header().dbase_anchor; }, badTree}});
}

TEST(ConfigLoading, NeverFollowsDataAddressesOfAnotherController)
{
    Image image{configurationImage(describeWords("ALPHA", {1}))};
    image.lesser().db_addr = Ptr32<std::uint8_t>::at(0x100);
    placeImage(image.bytes);
    ASSERT_EQ(cfg_SetConfigType(), 0);
    EXPECT_EQ(locateRecord<be32>(tableNamed("ALPHA")), nullptr);
    ASSERT_EQ(cfg_AdjustTableAddrs(), 0);
    EXPECT_EQ(tableNamed("ALPHA")->db_addr.address(), 0U);
}

TEST(ConfigLoading, DropsTheRamCopyOfTheOldConfiguration)
{
    loadConfiguration(describeWords("ALPHA", {1}));
    placeImage(configurationImage(describeWords("ALPHA", {2})));
    cfg_CheckConfigType();
    EXPECT_THAT(wordsOf("ALPHA"), ElementsAre(2));
}

TEST(ConfigLoading, ABackupMayLinkToTheHeapThatItLacks)
{
    loadConfiguration(describeWords("ALPHA", {1}));
    createWords("RUNTIME", RAM_TBL, 1);
    Image image{backup()};
    EXPECT_EQ(checkConfigImage(image.bytes, ImageKind::backup), ImageFault::none);
    image.lesser().lesser_node = image.header().dbase_anchor;
    EXPECT_EQ(checkConfigImage(image.bytes, ImageKind::backup), ImageFault::badTree);

    Image rootless{backup()};
    rootless.header().dbase_anchor = Ptr32<TID>::at(toAddress(tableNamed("RUNTIME")));
    EXPECT_EQ(checkConfigImage(rootless.bytes, ImageKind::backup), ImageFault::badTree);
}

TEST(ConfigLoading, ABackupMayNotLinkOutsideConfigurationMemory)
{
    loadConfiguration(describeWords("ALPHA", {1}) + describeWords("BETA", {2}));
    const auto outside = Ptr32<TID>::at(0x60000000);
    const std::vector<std::pair<const char*, std::function<void(Image&)>>> links = {
        {"anchor", [&](Image& image) { image.header().dbase_anchor = outside; }},
        {"lesser", [&](Image& image) { image.root().lesser_node = outside; }},
        {"greater", [&](Image& image) { image.root().greater_node = outside; }},
        {"parent", [&](Image& image) { image.lesser().parent_node = outside; }},
    };
    for (const auto& [link, apply] : links) {
        SCOPED_TRACE(link);
        Image image{backup()};
        apply(image);
        EXPECT_EQ(checkConfigImage(image.bytes, ImageKind::backup), ImageFault::badTree);
    }
}

TEST(ConfigLoading, ABackupMayNotLinkIntoTheNextPartition)
{
    loadConfiguration("partitions 2");
    createWords("RUNTIME", RAM_TBL, 1);
    Image image{backup()};
    EXPECT_EQ(checkConfigImage(image.bytes, ImageKind::backup), ImageFault::none);
    image.at<TID>(image.partition(0).dbase_anchor.address()).lesser_node = image.partition(1).dbase_anchor;
    EXPECT_EQ(checkConfigImage(image.bytes, ImageKind::backup), ImageFault::badTree);
}

TEST(ConfigLoading, TheDefaultHasAHeapButNoTree)
{
    loadConfiguration("partitions 2");
    cfg_CreateDefaultConfiguration();
    EXPECT_EQ(cfg_TestUserflag() + cfg_TestForDefaultedConfig() + cfg_IsSingleNode, 3);
    EXPECT_EQ(cfg_GetConfigSize(), 0x128U);
    EXPECT_EQ(systemState(), kStateServiceMode);
    EXPECT_EQ(ownHeader()->end.header_crc, korva::crc32(ownHeader(), 290));
    EXPECT_EQ(J581_VerifyDatabase(), 1);
    EXPECT_EQ(cfg_GenerateTableCSum(0), -1);

    TID* tid = nullptr;
    EXPECT_EQ(create_table(nullptr, 1, 4, RAM_TBL, "ANY", &tid), DB_BAD_AREA);
    EXPECT_EQ(toAddress(nvalloc(4)), 0x50010138U);
}

} // namespace
