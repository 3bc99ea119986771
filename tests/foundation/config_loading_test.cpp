/*
 * Builds configuration images from text, damages or moves parts of them, and checks what the image
 * check, the loader and make-config say. Most tests follow one path: configurationImage gives the
 * bytes, Image reaches records in them by controller address, seal renews the header's CRCs,
 * checkConfigImage gives a verdict, and placeImage with the cfg_ calls loads the result. Backups
 * are read back from configuration memory and checked under rules of their own. A change to a
 * header needs a new seal, or the CRC fault hides the one that is being tested.
 */
#include "foundation/config/config_memory.h"
#include "foundation/config/image_check.h"
#include "foundation/config/loading.h"
#include "foundation/config/partitions.h"
#include "foundation/config/startup.h"
#include "foundation/config/system_pointers.h"
#include "foundation/database/checksums.h"
#include "foundation/database/table_data.h"
#include "foundation/memory/allocators.h"
#include "foundation/support/text.h"
#include "tests/foundation/database_fixture.h"
#include "tests/support/console.h"
#include "tests/support/process.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <utility>

using namespace korva;
using namespace korva::test;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

/// An image, with its records within reach.
struct Image {
    make_config::Bytes bytes;

    // Turns an address of the controller into a place in the bytes. The bounds check covers the
    // record's first byte, and an address outside throws. The reference dies when the bytes are
    // resized, so it is fetched again after that.
    template <typename Record>
    Record& at(std::uint32_t address)
    {
        return reinterpret_cast<Record&>(bytes.at(address - kConfigBase));
    }
    HeaderStart& header() { return at<HeaderStart>(kConfigBase); }
    TID& root() { return at<TID>(header().dbase_anchor.address()); }
    // Follows the link as it stands at the moment of the call. Once a test has changed the anchor
    // or the root's link, this leads to the new target or throws.
    TID& lesser() { return at<TID>(root().lesser_node.address()); }
    PartitionSlot& slot(int index) { return at<multinode_nvhead>(kConfigBase).partitions.at(index); }
    HeaderStart& partition(int index) { return at<HeaderStart>(slot(index).node_anchor.address()); }

    /// Makes the header's CRCs hold again after a change: both of a built image, the second of a backup.
    template <typename Header>
    void seal(ImageKind kind = ImageKind::built)
    {
        auto& header = at<Header>(kConfigBase);
        if (kind == ImageKind::built)
            header.end.static_crc = expectedStaticCrc(header);
        // Comes after the static CRC, because the header CRC covers the bytes before it, and the
        // static CRC is among them.
        renewHeaderCrc(header);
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
    // Copies from the base for as many bytes as the configuration says it has. Tables in the heap
    // lie beyond that, so a backup can hold links to tables that it does not contain.
    const auto* start = fromAddress<std::uint8_t>(kConfigBase);
    return {start, start + cfg_GetConfigSize()};
}

TEST(SystemCrc, IsNotTheCommonOne)
{
    EXPECT_EQ(korva::crc32("abc", 3), 0x5125E778);
    // The literal's own terminator is the fourth byte. Zeros give 0 here, while the common CRC-32
    // starts from all ones and gives something else for them.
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
    // The CRC is the last four bytes of the 294, and covers the 290 before it.
    EXPECT_EQ(ownHeader()->end.header_crc, korva::crc32(ownHeader(), 290));
    EXPECT_THAT(wordsOf("ALPHA"), ElementsAre(1, 2));
    EXPECT_EQ(J581_VerifyDatabase(), 1);
}

TEST(ConfigLoading, RelocatesFivePartitions)
{
    // OWN exists in each partition with the partition's number as its content, and SHARED once in
    // the global area. Reading OWN therefore shows which partition's tree a process really got.
    std::string description = "partitions 5\nglobal\n" + describeWords("SHARED", {99});
    for (std::uint32_t i = 0; i < 5; ++i)
        description += "partition " + std::to_string(i) + "\n" + describeWords("OWN elements", {i});
    EXPECT_THAT(outputOf([&] { loadConfiguration(description); }),
                HasSubstr("Found Multi-Partition KORVA configuration: 5 partitions\n"));

    for (int partition = 0; partition < 5; ++partition) {
        // Runs inside a process of the partition, since table lookup, the system pointers and
        // ownHeader depend on who asks.
        const auto check = [partition] {
            EXPECT_THAT(wordsOf("OWN"), ElementsAre(partition));
            EXPECT_THAT(wordsOf("SHARED"), ElementsAre(99));
            EXPECT_EQ(partitionOf(tableNamed("OWN")->control), partition);
            // Global tables report 7 as their partition, a number outside the five that can be
            // loaded.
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

TEST(ConfigLoading, UsesTheFirstFiveSlots)
{
    Image image{configurationImage("partitions 7")};
    placeImage(image.bytes);

    EXPECT_EQ(outputOf([] { EXPECT_EQ(cfg_SetConfigType(), 0); }),
              "Found Multi-Partition KORVA configuration: 7 partitions\n"
              "WARNING: Partition count (7) exceeds allowed limit (5).\nExtra partitions will be ignored\n");
    cfg_CheckConfigType();
    EXPECT_EQ(cfg_AdjustTableAddrs(), 0);
    EXPECT_EQ(cfg_NodeCount, 5);
    // Index of the last partition that was kept: four, for the five of seven.
    EXPECT_EQ(cfg_VelmorisNode, 4);
    EXPECT_EQ(baseHeader().cfg_flags, kPartitionsDropped);
    EXPECT_EQ(cfg_NodeList[1].nvhead_addr, image.slot(1).node_anchor.address());
    // Node numbers start at 1, so the entry at index 4 is node 5.
    EXPECT_EQ(cfg_NodeList[4].System_Node_id, 5U);
    // Its backup counts the partitions that were kept.
    EXPECT_EQ(checkConfigImage(backup(), ImageKind::backup), ImageFault::none);
}

TEST(ConfigLoading, RefusesBlankMemoryAndAWrongCrc)
{
    EXPECT_EQ(cfg_SetConfigType(), -1);
    EXPECT_EQ(cfg_SetConfigAsType(), -1);
    placeImage(configurationImage());
    // Not sealed on purpose: one flipped bit of the name is enough to make the CRC fail.
    baseHeader().cfg_name[0] ^= 1;
    EXPECT_EQ(cfg_SetConfigType(), -1);
}

TEST(ConfigLoading, RefusesDamagedTreesAndSizes)
{
    using enum ImageFault;
    // `lesser` is the table ALPHA, below the root. The damages go from the header through the tree
    // to a table's own figures. Some rely on arithmetic that overflows: with records of four
    // bytes, 0x40000001 of them take 0x100000004 bytes, which is 4 in 32 bits and would look small
    // enough. Others place data one byte before configuration memory or at the last address, where
    // a check of one end alone would pass.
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
         {"root names a parent", [](Image& i) { i.root().parent_node = i.root().lesser_node; }, badTree},
         {"anchored at a child", [](Image& i) { i.header().dbase_anchor = i.root().lesser_node; }, badTree},
         {"size that wraps", [](Image& i) { i.lesser().max_records = 0x40000001; }, badTable},
         {"more records than room", [](Image& i) { i.lesser().valid_records = i.lesser().max_records + 1; }, badTable},
         {"negative count", [](Image& i) { i.lesser().valid_records = -1; }, badTable},
         {"negative capacity", [](Image& i) { i.lesser().max_records = -1; }, badTable},
         {"data running into configuration memory",
          [](Image& i) { i.lesser().db_addr = Ptr32<std::uint8_t>::at(kConfigBase - 1); }, badTable},
         {"data past the last address", [](Image& i) { i.lesser().db_addr = Ptr32<std::uint8_t>::at(0xFFFFFFFF); },
          badTable},
         {"wild definition", [](Image& i) { i.lesser().record_def = Ptr32<const RecordDefinition>::at(8); }, badTable},
         {"data in the header", [](Image& i) { i.lesser().db_addr = Ptr32<std::uint8_t>::at(kConfigBase + 4); },
          badTable},
         {"data in the heap", [](Image& i) { i.lesser().db_addr = Ptr32<std::uint8_t>::at(i.header().nvram_free); },
          badTable},
         {"data over an identifier",
          [](Image& i) { i.lesser().db_addr = Ptr32<std::uint8_t>::at(i.header().dbase_anchor.address() + 40); },
          badTable},
         {"data over a definition",
          [](Image& i) { i.lesser().db_addr = Ptr32<std::uint8_t>::at(i.lesser().record_def.address()); }, badTable}});

    make_config::Bytes cut = configurationImage();
    // One byte less than the header accounts for must be noticed before anything near the end is
    // read.
    cut.pop_back();
    EXPECT_EQ(checkConfigImage(cut, ImageKind::built), badSize);
}

TEST(ConfigLoading, RefusesABackupWhoseHeaderCrcFails)
{
    // A built image's static CRC guards its header, and the load renews the other.
    for (const char* description : {"", "partitions 2"}) {
        Image image{configurationImage(description)};
        // Offsets 293 and 1365 are the last bytes of the two kinds of header, and belong to the
        // header CRC.
        image.bytes.at(image.header().cfg_type == ConfigType::singlePartition ? 293 : 1365) ^= 1;
        EXPECT_EQ(checkConfigImage(image.bytes, ImageKind::built), ImageFault::none) << description;
    }
    loadConfiguration("partitions 2");
    Image saved{backup()};
    EXPECT_EQ(checkConfigImage(saved.bytes, ImageKind::backup), ImageFault::none);
    saved.bytes.at(1365) ^= 1;
    EXPECT_EQ(checkConfigImage(saved.bytes, ImageKind::backup), ImageFault::badHeader);
    // Flipping the same bit again restores the main header, so that the partition's CRC is the one
    // fault left.
    saved.bytes.at(1365) ^= 1;
    saved.at<nvhead>(saved.slot(1).node_anchor.address()).end.header_crc ^= 1;
    EXPECT_EQ(checkConfigImage(saved.bytes, ImageKind::backup), ImageFault::badPartition);
}

TEST(ConfigLoading, TakesABuiltImageOnlyAsBuiltAndABackupOnlyAsABackup)
{
    const make_config::Bytes built = configurationImage(describeWords("ALPHA", {1}));
    // Both directions end in badHeader, so the kind that the caller names has to match where the
    // image came from.
    EXPECT_EQ(checkConfigImage(built, ImageKind::backup), ImageFault::badHeader);
    loadConfiguration(describeWords("ALPHA", {1}));
    EXPECT_EQ(checkConfigImage(backup(), ImageKind::built), ImageFault::badHeader);
}

TEST(ConfigLoading, RefusesDamagedPartitions)
{
    using enum ImageFault;
    expectRefused<multinode_nvhead>(
        "partitions 2",
        {{"wild anchor", [](Image& i) { i.slot(1).node_anchor = Ptr32<nvhead>::at(0x40); }, badPartition},
         {"listed twice", [](Image& i) { i.slot(1) = i.slot(0); }, badPartition},
         {"runs into the next", [](Image& i) { i.partition(0).nvram_free += 4; }, badPartition},
         {"root elsewhere",
          [](Image& i) {
              // The partition's anchor now names the global root. Its own CRC is renewed here
              // because `seal` renews the main header's alone; otherwise the fault would be a bad
              // partition and not a bad tree.
              i.partition(1).dbase_anchor = i.header().dbase_anchor;
              renewHeaderCrc(i.at<nvhead>(i.slot(1).node_anchor.address()));
          },
          badTree},
         {"no slot", [](Image& i) { i.slot(0) = i.slot(1) = {}; }, badPartition},
         // A panic marks the header where it says that the global area begins.
         {"global header elsewhere", [](Image& i) { i.header().eprom_base = 0x50010CAC; }, badHeader}});

    // The global tables lie beside the partitions, and each partition's tables in it.
    const std::string description =
        "partitions 2\nglobal\n" + describeWords("SHARED", {9}) + "partition 1\n" + describeWords("OWN", {1});
    const auto shared = [](Image& i) -> TID& { return i.at<TID>(i.root().greater_node.address()); };
    expectRefused<multinode_nvhead>(
        description,
        {{"global data in a partition",
          [&](Image& i) { shared(i).db_addr = Ptr32<std::uint8_t>::at(i.slot(1).node_anchor.address() + 300); },
          badTable},
         {"global table in a partition",
          [&](Image& i) { i.root().greater_node = Ptr32<TID>::at(i.slot(1).node_anchor.address()); }, badTree},
         {"data in a header",
          [&](Image& i) {
              // A partition's links are addresses where it was built to lie; `at` takes them where it lies.
              const auto moved = [&](std::uint32_t address) {
                  // Keeps the distance from the partition's start: a link to nvram_base + 300
                  // becomes node_anchor + 300.
                  return address - i.partition(1).nvram_base + i.slot(1).node_anchor.address();
              };
              // Two links are followed, the partition's anchor and the root's greater one, and
              // both need the conversion before `at` can take them.
              TID& own =
                  i.at<TID>(moved(i.at<TID>(moved(i.partition(1).dbase_anchor.address())).greater_node.address()));
              own.db_addr = Ptr32<std::uint8_t>::at(kConfigBase + 4);
          },
          badTable}});
}

/// Builds partition 1 anew as if it were to lie at `base`: the loader moves it from there.
void rebase(Image& image, std::uint32_t base)
{
    const std::uint32_t place = image.slot(1).node_anchor.address();
    auto& header = image.at<nvhead>(place);
    const std::uint32_t oldBase = header.start.nvram_base;
    // Null links stay null. Moving them too would turn the end of a branch into an address that
    // looks real.
    const auto moved = [&](auto& link) {
        if (link)
            link = std::remove_reference_t<decltype(link)>::at(link.address() - oldBase + base);
    };
    // Holds addresses in the old numbering. They are converted to a place in the image when they
    // are taken out.
    std::vector<std::uint32_t> pending{header.start.dbase_anchor.address()};
    while (!pending.empty()) {
        TID& tid = image.at<TID>(pending.back() - oldBase + place);
        pending.pop_back();
        // The children are noted before the links are moved below, since the walk still counts
        // from the old base.
        for (const auto* link : {&tid.lesser_node, &tid.greater_node})
            if (*link)
                pending.push_back(link->address());
        for (auto* link : {&tid.parent_node, &tid.lesser_node, &tid.greater_node})
            moved(*link);
        moved(tid.db_addr);
        moved(tid.record_def);
        // Follows the last change to the table's entry, as the checksum would not match otherwise.
        renewTidChecksum(tid);
    }
    moved(header.start.dbase_anchor);
    header.start.nvram_free = header.start.nvram_free - oldBase + base;
    header.start.nvram_base = base;
    // The anchor, the free address and the base are part of the header, so its CRC can be renewed
    // only after them.
    renewHeaderCrc(header);
}

/// Where partition 1 may be built as if it lay, outside configuration memory.
constexpr std::uint32_t kElsewhere = 0x60000000;

/// A table of partition 1, by the address that the partition's own links give it.
TID& partitionTable(Image& image, std::uint32_t address)
{
    // For a partition rebased to 0x60000000, the address 0x60000010 is found 16 bytes after the
    // slot's anchor. The base is read from the image, so this works before and after `rebase`.
    return image.at<TID>(address - image.partition(1).nvram_base + image.slot(1).node_anchor.address());
}

/// Seals a built image of several partitions, and loads it as `sc` would once the check has taken it.
void loadBuilt(Image& image)
{
    // Changes the image of the caller, which keeps the addresses as built: the loader works on the
    // copy that is placed. A failed ASSERT leaves this helper alone, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    image.seal<multinode_nvhead>();
    ASSERT_EQ(checkConfigImage(image.bytes, ImageKind::built), ImageFault::none);
    placeImage(image.bytes);
    ASSERT_EQ(cfg_SetConfigType(), 0);
    cfg_CheckConfigType();
    ASSERT_EQ(cfg_AdjustTableAddrs(), 0);
}

TEST(ConfigLoading, NumbersTheFilledSlotsInTheirOrderAndCountsThemItself)
{
    // Each partition has a table that says in which slot it was built.
    std::string description = "partitions 7";
    for (std::uint32_t slot = 0; slot < 7; ++slot)
        description += "\npartition " + std::to_string(slot) + "\n" + describeWords("OWN", {slot});
    struct Case {
        const char* what;
        std::vector<std::uint32_t> filled;
        std::uint8_t count;
    };
    // The counts 5 and 0 are wrong on purpose: three slots are filled in every case, and the
    // loader has to find that out from the slots.
    for (const Case& each : {Case{"slots 0, 1 and 3", {0, 1, 3}, 3}, Case{"a count of 5", {0, 1, 3}, 5},
                             Case{"slots 1, 4 and 6", {1, 4, 6}, 0}}) {
        SCOPED_TRACE(each.what);
        Image image{configurationImage(description)};
        // Empties the slots that are not listed. Their bytes remain in the image, but nothing
        // names them.
        for (std::uint32_t slot = 0; slot < MAX_NODES; ++slot)
            if (std::ranges::find(each.filled, slot) == each.filled.end())
                image.slot(static_cast<int>(slot)) = {};
        image.header().partition_count = each.count;
        ASSERT_NO_FATAL_FAILURE(loadBuilt(image));

        EXPECT_EQ(cfg_NodeCount, 3);
        EXPECT_EQ(baseHeader().partition_count, 3);
        for (int partition = 0; partition < 3; ++partition) {
            EXPECT_EQ(cfg_NodeList[partition].System_Node_id, partition + 1U);
            // In the last case partitions 0, 1 and 2 read 1, 4 and 6: the order of the slots is
            // kept and the gaps are closed.
            runProcess(
                "PART", 100, [&] { EXPECT_THAT(wordsOf("OWN"), ElementsAre(each.filled[partition])); }, partition);
        }
        EXPECT_EQ(J581_VerifyDatabase(), 1);

        // A backup is restored without counting anew, so its count must be that of the partitions that were kept.
        Image saved{backup()};
        EXPECT_EQ(checkConfigImage(saved.bytes, ImageKind::backup), ImageFault::none);
        // One too few and one too many for the three that were kept. Only the header CRC is
        // renewed, as for a backup, so the count is what gets refused.
        for (const std::uint8_t wrong : {2, 4}) {
            saved.header().partition_count = wrong;
            saved.seal<multinode_nvhead>(ImageKind::backup);
            EXPECT_EQ(checkConfigImage(saved.bytes, ImageKind::backup), ImageFault::badPartition) << int{wrong};
        }
    }
}

/// An image that make-config built with the heap it asked for, claimed by another tool to leave 4 bytes less.
void expectRefusedWithLessHeap(Image image, std::uint32_t asked)
{
    // Moves the heap's start four bytes up and lengthens the image by as much, so that its size
    // still agrees with its header and the heap is the one thing short. The image is taken by
    // value, and the caller's stays usable.
    image.header().nvram_free = kNvHeapEnd - asked + 4;
    image.bytes.resize(image.bytes.size() + 4);
    if (image.header().cfg_type == ConfigType::multiPartition)
        image.seal<multinode_nvhead>();
    else
        image.seal<nvhead>();
    EXPECT_EQ(checkConfigImage(image.bytes, ImageKind::built), ImageFault::badSize);
}

TEST(ConfigLoading, LeavesTheHeapThatTheModuleNeeds)
{
    // The module's own needs, and beyond them what the applications make for the tables of the configuration. The
    // figures are worked out by hand from the blocks that they allocate.
    const std::string hundredUsers = "table Q935USER size=910\nfield name text[22] at=802\n" + [] {
        std::string users;
        for (int user = 0; user < 100; ++user)
            users += "record U" + std::to_string(user) + "\n";
        return users;
    }();
    const std::string logs = "table Q935MCFG\nfield soe i16\nfield cos i16\nfield log i16\nfield logins i16\n"
                             "field options u16\nrecord 100 100 100 300 0x07\n";
    const std::string points = "table CFG_WIN size=10\nfield options u16 at=6\nrecord 0x10\n"
                               "table CFG_DCA size=64\nfield di u32\nfield do u32\nfield c u32\nfield ai u32\n"
                               "field ao u32\nfield s u32\nfield co u32\nfield g u32\nrecord 6 4 2 8000 2 2 1 3\n";
    // The first port is disabled although it asks for 30000 entries, so it must not count. The
    // second is enabled and asks for 1000, which is what the larger figure rests on.
    const auto ports = [](const char* name) {
        return std::string("table ") + name +
               " size=296\nfield port u16\nfield enabled u16\nfield soe i16 at=284\nfield cos i16\n"
               "record port=1 enabled=0 soe=30000 cos=30000\nrecord port=2 enabled=1 soe=1000 cos=1000\n";
    };
    const std::string largerRings = logs + ports("CFG_Q935");
    // The minimum, the logs' own share, and the two amounts that the larger rings add: 151644
    // bytes together.
    constexpr std::uint32_t kLargerRings = 65536 + 64508 + 14400 + 7200;
    // Each case pairs the text of the tables with the smallest heap that must remain. The first
    // one has no tables of note and shows the base figure of 65536, on which the others build.
    const struct {
        std::string tables;
        std::uint32_t heap;
    } cases[] = {
        {"", 65536},
        {hundredUsers, 65536 + 22752},
        // Only records of a user's size that name one make a password line.
        {"table Q935USER bits=200000\n", 65536},
        {"table Q935USER size=910\nfield name text[22] at=802\nrecord\nrecord\n", 65536},
        {logs, 65536 + 64508},
        // The first port that is enabled asks for larger SOE and COS rings, under each of the table's names; a
        // table of them without records, or with records of another size, is passed over.
        {logs + ports("Q935_CFG"), kLargerRings},
        {largerRings, kLargerRings},
        {logs + ports("CFG_A935"), kLargerRings},
        {logs + "table Q935_CFG size=296 capacity=2\n" + ports("CFG_Q935"), kLargerRings},
        {logs + "table Q935_CFG size=100\nfield v u16\nrecord 1\n" + ports("CFG_A935"), kLargerRings},
        // Without ports of their own the menus take the built-in ones, which ask for 50 entries.
        {"table Q935MCFG\nfield soe i16\nfield cos i16\nfield log i16\nfield logins i16\nfield options u16\n"
         "record 20 20 10 10 0x03\n",
         65536 + 3548},
        // The menus and the password table read the first partition, and the global tables behind it.
        {"partitions 2\npartition 1\n" + largerRings, 65536},
        {"partitions 2\npartition all\n" + largerRings, kLargerRings},
        {"partitions 2\nglobal\n" + largerRings, kLargerRings},
        {"partitions 2\npartition 1\n" + hundredUsers, 65536 + 22752},
        {"partitions 6\npartition 5\n" + hundredUsers + largerRings, 65536},
        {points, 65536 + 96084},
        // WIN takes the owners of Q926_DCA before those of CFG_DCA.
        {points + "table Q926_DCA size=64\nfield di u32\nfield do u32\nfield c u32\nfield ai u32\nrecord 0 0 0 10\n",
         65536 + 204},
        // Points whose option does not keep them take nothing.
        {"table CFG_WIN size=10\nfield options u16 at=6\nrecord 0x100\n" + points.substr(points.find("table CFG_DCA")),
         65536},
        // A large configuration: 300 users, every log at its largest, 100,000 digital inputs kept.
        {"table Q935USER size=910\nfield name text[22] at=802\n" +
             [] {
                 std::string users;
                 for (int user = 0; user < 300; ++user)
                     users += "record U" + std::to_string(user) + "\n";
                 return users;
             }() +
             "table Q935MCFG\nfield soe i16\nfield cos i16\nfield log i16\nfield logins i16\nfield options u16\n"
             "record 32767 32767 32767 32767 0x07\ntable CFG_WIN size=10\nfield options u16 at=6\nrecord 0x02\n"
             "table CFG_DCA size=64\nfield di u32\nrecord 100000\n",
         65536 + 9277168},
    };
    for (const auto& [tables, kLeastHeap] : cases) {
        SCOPED_TRACE(tables.substr(0, 40));
        // A table of one-byte records grows the image by its capacity, so that says where the heap begins.
        const auto describe = [&](std::uint32_t capacity) {
            return tables + "global\ntable T size=1 capacity=" + std::to_string(capacity) + "\nrecord\n";
        };
        // The distance between where the heap starts with a capacity of 4 and where it may start
        // at the latest. If it starts 1000 bytes early, a capacity of 1004 fills the gap exactly.
        const std::uint32_t slack =
            kNvHeapEnd - kLeastHeap - Image{configurationImage(describe(4))}.header().nvram_free;
        const std::uint32_t capacity = 4 + slack;
        Image image{configurationImage(describe(capacity))};
        // Confirms that the filler table hit the limit to the byte. Without this, the acceptance
        // and the refusal below could both hold for an image that is far from the limit.
        ASSERT_EQ(image.header().nvram_free, kNvHeapEnd - kLeastHeap);
        EXPECT_EQ(checkConfigImage(image.bytes, ImageKind::built), ImageFault::none);
        // One more record of one byte goes over the limit, and the message must name the same
        // figure as the table of cases.
        EXPECT_THAT([&] { configurationImage(describe(capacity + 1)); },
                    testing::ThrowsMessage<make_config::Error>(
                        HasSubstr("the configuration does not fit into configuration memory with " +
                                  std::to_string(kLeastHeap) + " bytes left for the heap")));
        // Of an image from another tool, every loader refuses one that leaves less.
        expectRefusedWithLessHeap(image, kLeastHeap);
    }

    // A backup that leaves less is refused too.
    constexpr std::uint32_t kLeastHeap = 65536;
    loadConfiguration(describeWords("ALPHA", {1}));
    Image saved{backup()};
    saved.header().nvram_free = kNvHeapEnd - kLeastHeap + 4;
    // Gives the bytes the length that the changed header implies, so that the refusal comes from
    // the small heap and not from a size that disagrees.
    saved.bytes.resize(kNvHeapEnd - kLeastHeap + 4 - kConfigBase);
    saved.seal<nvhead>(ImageKind::backup);
    EXPECT_EQ(checkConfigImage(saved.bytes, ImageKind::backup), ImageFault::badSize);
}

// Whatever tables a configuration has, and wherever they lie, make-config asks for the heap that every loader asks for.
TEST(ConfigLoading, MakeConfigAndTheLoadersAskTheSameHeapOfAnyConfiguration)
{
    // The fixed seed makes repeated runs of a build try the same configurations, so a failure can
    // be reproduced.
    std::mt19937 random(38);
    // Gives 0 to below - 1, so `below` must be at least 1: pick(4) gives 0, 1, 2 or 3.
    const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    // Writes a table with none to three records, the content of each coming from `record`.
    const auto table = [&](const char* name, int size, const std::string& fields, const auto& record) {
        std::string text = std::string("table ") + name + " size=" + std::to_string(size) + "\n" + fields;
        for (int count = pick(4); count > 0; --count)
            text += "record " + record() + "\n";
        return text;
    };
    // The limit itself can come up: number(1) gives 0 or 1.
    const auto number = [&](int largest) { return std::to_string(pick(largest + 1)); };
    const auto sizes = [&] {
        // The fourth figure runs from -20 to 379, so negative numbers of logins are tried as well.
        return number(32767) + " " + number(32767) + " " + number(32767) + " " + std::to_string(pick(400) - 20) + " " +
               number(7);
    };
    const auto counts = [&] {
        std::string text;
        for (int type = 0; type < 8; ++type)
            text += number(pick(3) == 0 ? 20000 : 300) + " ";
        return text;
    };
    const std::string logFields = "field soe i16\nfield cos i16\nfield log i16\nfield logins i16\nfield options u16\n";
    const std::string countFields = "field di u32\nfield do u32\nfield c u32\nfield ai u32\nfield ao u32\nfield s u32\n"
                                    "field co u32\nfield g u32\n";
    // Generators by kind; the numbers in `names` are indices into this array, so the order of both
    // must stay in step.
    const std::function<std::string(const char*)> kinds[] = {
        [&](const char* name) {
            return table(name, 910, "field name text[22] at=802\n", [&] { return pick(3) ? "U" + number(99) : ""; });
        },
        [&](const char* name) { return table(name, 10, logFields, sizes); },
        [&](const char* name) {
            return table(name, 296, "field port u16\nfield enabled u16\nfield soe i16 at=284\nfield cos i16\n",
                         [&] { return number(40) + " " + number(1) + " " + number(32767) + " " + number(32767); });
        },
        [&](const char* name) { return table(name, 10, "field options u16 at=6\n", [&] { return number(0x3FF); }); },
        [&](const char* name) { return table(name, 64, countFields, counts); },
    };
    // Several names share a kind, so that the precedence between them is tried too. One is in
    // lower case, since names are looked up without regard to it.
    const std::pair<const char*, int> names[] = {
        {"Q935USER", 0}, {"Q935MCFG", 1}, {"q935_cfg", 2}, {"CFG_Q935", 2}, {"CFG_A935", 2},
        {"Q926_WIN", 3}, {"CFG_WIN", 3},  {"Q926_DCA", 4}, {"CFG_DCA", 4},
    };
    const char* places[] = {"partition 0\n", "partition 1\n", "partition all\n", "global\n", "partition 5\n"};

    int compared = 0;
    for (int round = 0; round < 150; ++round) {
        // None, two, or six partitions, the last being one more than the loader keeps.
        const int partitions = std::array{0, 2, 6}[pick(3)];
        std::string tables = partitions == 0 ? "" : "partitions " + std::to_string(partitions) + "\n";
        for (const auto& [name, kind] : names) {
            // Some in two places, where the first partition's and the global one differ.
            const int copies = partitions == 0 ? pick(2) : pick(3);
            // Place 4 is partition 5, which exists only when there are six; with two partitions
            // the choice ends at the global area.
            const int first = pick(partitions == 2 ? 4 : 5);
            for (int copy = 0; copy < copies; ++copy) {
                // About one table in six has records of 12 bytes, a size that none of the kinds
                // uses.
                const std::string made = pick(6) == 0
                                             ? std::string("table ") + name + " size=12\nfield v u16\nrecord 1\n"
                                             : kinds[kind](name);
                const int global = 3;
                // A second copy goes to the global area, unless the first is there already; then
                // it goes to partition 0 or 1. The two copies thus never share a place.
                tables += (partitions == 0 ? ""
                                           : places[copy == 0         ? first
                                                    : first == global ? pick(2)
                                                                      : global]) +
                          made;
            }
        }
        const auto describe = [&](std::uint32_t capacity) {
            return tables + (partitions == 0 ? "" : "global\n") +
                   "table T size=1 capacity=" + std::to_string(capacity) + "\nrecord\n";
        };
        SCOPED_TRACE(describe(0));
        // make-config's figure is in its refusal of a table too large for any heap.
        std::uint32_t smallEnd = 0;
        std::string refusal;
        try {
            // Runs first, so that smallEnd stays 0 if the tables themselves are refused. The
            // second build asks for a filler as large as configuration memory, which cannot fit
            // and has to throw.
            smallEnd = Image{configurationImage(describe(4))}.header().nvram_free;
            configurationImage(describe(kNvHeapEnd - kConfigBase));
        } catch (const make_config::Error& error) {
            refusal = error.what();
        }
        const std::string fits = "does not fit into configuration memory with ";
        if (smallEnd == 0 || refusal.find(fits) == std::string::npos)
            continue; // Two tables of a name in a place, or points that WIN cannot hold: no image to compare.
        // The figure follows the searched words directly, and stoul stops at the first character
        // that is no digit.
        const auto asked = static_cast<std::uint32_t>(std::stoul(refusal.substr(refusal.find(fits) + fits.size())));
        // Grows the filler until the heap has exactly the figure asked for. If the small image
        // ends 500 bytes too early, the capacity becomes 504.
        const std::uint32_t capacity = 4 + kNvHeapEnd - asked - smallEnd;
        Image image{configurationImage(describe(capacity))};
        ASSERT_EQ(image.header().nvram_free, kNvHeapEnd - asked);
        EXPECT_EQ(checkConfigImage(image.bytes, ImageKind::built), ImageFault::none);
        expectRefusedWithLessHeap(image, asked);
        ++compared;
    }
    // Rounds without an image are skipped silently, so this makes sure that more than 100 of the
    // 150 were really compared.
    EXPECT_GT(compared, 100);
}

// WIN stops at every start on more points of a type than it counts, or than the controller's RAM holds.
TEST(ConfigLoading, RefusesPointsThatWinCannotHold)
{
    const auto points = [](std::uint32_t digitalInputs) {
        return "table CFG_WIN size=10\nfield options u16 at=6\nrecord 0x10\ntable CFG_DCA size=64\nfield di u32\n"
               "record " +
               std::to_string(digitalInputs) + "\nrecord 1\n";
    };
    // The largest value of a signed 32-bit integer and the first one beyond it.
    for (const std::uint32_t count : {0x7FFFFFFFU, 0x80000000U}) {
        SCOPED_TRACE(count);
        EXPECT_THAT([&] { configurationImage(points(count)); },
                    testing::ThrowsMessage<make_config::Error>(HasSubstr("WIN cannot hold so many points of a type")));
        // An image from another tool that asks for as many.
        Image image{configurationImage(points(0x12345678))};
        // 0x12345678 is a count that make-config still accepts, and its four bytes are distinctive
        // enough to be found in the image, highest byte first.
        const std::array<std::uint8_t, 4> marked{0x12, 0x34, 0x56, 0x78};
        const auto at = std::ranges::search(image.bytes, marked).begin();
        ASSERT_NE(at, image.bytes.end());
        // Writes the count over the marker in the same byte order: 0x7FFFFFFF becomes 7F FF FF FF.
        for (int shift = 24, byte = 0; byte < 4; ++byte, shift -= 8)
            at[byte] = static_cast<std::uint8_t>(count >> shift);
        image.seal<nvhead>();
        EXPECT_EQ(checkConfigImage(image.bytes, ImageKind::built), ImageFault::badSize);
    }
    // As many as WIN can hold in RAM are taken.
    EXPECT_EQ(checkConfigImage(configurationImage(points(0x12345678)), ImageKind::built), ImageFault::none);
}

// The applications find a table by its name down the tree, in upper case: the heap is counted for the table that
// they find, not for one that only looks like it.
TEST(ConfigLoading, CountsTheHeapForTheTablesThatTheApplicationsFind)
{
    // Below the root, the first of the three sizes' tables is on the lesser side of the second, the third on the other.
    const auto describe = [](std::uint32_t capacity) {
        // AAPAD carries no meaning for the applications; its capacity sets how far the image
        // reaches and so how much heap is left.
        std::string tables = "table AAPAD size=1 capacity=" + std::to_string(capacity) + "\nrecord\n";
        for (const char* name : {"Q935MCFA", "Q935MCFB", "Q935MCFG"})
            tables += std::string("table ") + name +
                      " size=10\nfield soe i16\nfield cos i16\nfield log i16\n"
                      "field logins i16\nfield options u16\nrecord 20 20 10 10 0\n";
        return tables;
    };
    // Room for the small logs, but not for the largest.
    const std::uint32_t room = kNvHeapEnd - kLeastNvHeap - 100000;
    // Brings the start of the heap to `room`, which leaves 100000 bytes more than the least heap.
    const std::uint32_t capacity = room - Image{configurationImage(describe(4))}.header().nvram_free + 4;
    ASSERT_EQ(checkConfigImage(configurationImage(describe(capacity)), ImageKind::built), ImageFault::none);

    for (const char* shadow : {"Q935MCFA", "Q935MCFG", "q935mcfg"}) {
        SCOPED_TRACE(shadow);
        Image image{configurationImage(describe(capacity))};
        // The middle table is Q935MCFB, with Q935MCFA on its lesser side and Q935MCFG on its
        // greater one.
        TID& middle = image.at<TID>(image.root().greater_node.address());
        TID& first = image.at<TID>(middle.lesser_node.address());
        const TID& found = image.at<TID>(middle.greater_node.address());
        ASSERT_EQ(fieldText(found.table_name), "Q935MCFG");
        // Raises the four sizes at offsets 0 to 6 of the record to 32767, and then the options at
        // 8 to 7, so that the table which the lookup reaches needs far more heap than is left.
        for (int entry = 0; entry < 4; ++entry)
            image.at<be16>(found.db_addr.address() + 2 * entry) = 32767;
        image.at<be16>(found.db_addr.address() + 8) = 0x07;
        // The first name is the one it had, as a comparison. The other two imitate the wanted name
        // on the lesser side, where a search for Q935MCFG does not go, since that name sorts after
        // the middle table's. Whoever scans the tables in order would meet the small sizes there
        // and accept the image.
        std::ranges::copy(std::string_view(shadow), first.table_name);
        renewTidChecksum(first);
        image.seal<nvhead>();
        EXPECT_EQ(checkConfigImage(image.bytes, ImageKind::built), ImageFault::badSize);
    }
}

// The starter tells the built-in default by its name: a configuration of tables may not take it, the default may.
TEST(ConfigLoading, TheDefaultsNameIsNotForAConfigurationOfTables)
{
    EXPECT_THAT([] { configurationImage("name \"DEFAULTED\"\n"); },
                testing::ThrowsMessage<make_config::Error>(HasSubstr("DEFAULTED is the name of the built-in default")));
    for (const char* description : {"", "partitions 2\n"}) {
        SCOPED_TRACE(description);
        // make-config refuses the default's name, so the image is built under one of the same
        // length and renamed afterwards.
        Image image{configurationImage(std::string(description) + "name \"DEFAULTEX\"\n")};
        setText(image.header().cfg_name, NVRAMDefaultedStr);
        if (image.header().cfg_type == ConfigType::multiPartition)
            image.seal<multinode_nvhead>();
        else
            image.seal<nvhead>();
        EXPECT_EQ(checkConfigImage(image.bytes, ImageKind::built), ImageFault::badHeader);
    }
    // The real default has the same name and no tables, and its dump is accepted.
    cfg_CreateDefaultConfiguration();
    EXPECT_EQ(checkConfigImage(backup(), ImageKind::backup), ImageFault::none);
}

TEST(ConfigLoading, APartitionBuiltForAnotherPlaceMayNotReachOutsideItself)
{
    const std::string description = "partitions 2\npartition 1\n" + describeWords("OWN", {1});
    Image image{configurationImage(description)};
    rebase(image, kElsewhere);
    ASSERT_NO_FATAL_FAILURE(loadBuilt(image));
    runProcess(
        "PART", 100, [] { EXPECT_THAT(wordsOf("OWN"), ElementsAre(1)); }, 1);

    // Loading moves every address of its own range, its header's too, to where the partition lies.
    const TID& root = partitionTable(image, image.partition(1).dbase_anchor.address());
    auto& own = partitionTable(image, root.greater_node.address());
    // Four bytes past the partition's base is inside its header. The address belongs to the
    // partition's range, so loading would move it along, and the table's data would then overwrite
    // the header.
    own.db_addr = Ptr32<std::uint8_t>::at(kElsewhere + 4);
    renewTidChecksum(own);
    EXPECT_EQ(checkConfigImage(image.bytes, ImageKind::built), ImageFault::badTable);
}

TEST(ConfigLoading, DataWhereAPartitionEndsMovesWithItOnlyWhenItHasNoBytes)
{
    // A table without records may have its data where its partition ends, and moves with it. Data of some bytes there
    // lies beyond the partition: when the partition was built outside configuration memory, it stays outside. Either
    // way the dump of what was loaded is still a configuration.
    struct Case {
        const char* what;
        std::uint32_t builtAt; ///< 0: where make-config builds it.
        bool empty;
    };
    // Each case puts the data address at the partition's end, once for a table without bytes and
    // once for one with some.
    for (const Case& each : {Case{"no bytes", 0, true}, Case{"some bytes, built outside", kElsewhere, false}}) {
        SCOPED_TRACE(each.what);
        // The partition in the middle, whose end is where the next one begins.
        Image image{configurationImage("partitions 3\npartition 1\n" + describeWords("OWN", {1}))};
        if (each.builtAt)
            rebase(image, each.builtAt);
        // Makes sure that loading has to move the partition. If it were built where it lies, the
        // test would show nothing.
        ASSERT_NE(image.partition(1).nvram_base, image.slot(1).node_anchor.address());
        TID& root = partitionTable(image, image.partition(1).dbase_anchor.address());
        // The root table takes no data and serves as the empty case, while OWN has a record. The
        // next line confirms this.
        TID& table = each.empty ? root : partitionTable(image, root.greater_node.address());
        ASSERT_EQ(dataSize(table.control, table.max_records, table.record_size) == 0, each.empty);
        // nvram_free is the first address after the partition, so it is at once its end and the
        // start of the next one.
        table.db_addr = Ptr32<std::uint8_t>::at(image.partition(1).nvram_free);
        renewTidChecksum(table);
        ASSERT_NO_FATAL_FAILURE(loadBuilt(image));
        EXPECT_EQ(checkConfigImage(backup(), ImageKind::backup), ImageFault::none);
    }
}

TEST(ConfigLoading, NeverFollowsDataAddressesOfAnotherController)
{
    Image image{configurationImage(describeWords("ALPHA", {1}))};
    // The address is outside configuration memory, and the image is taken nevertheless: tables
    // whose data lies elsewhere are not a fault in themselves.
    image.lesser().db_addr = Ptr32<std::uint8_t>::at(0x100);
    placeImage(image.bytes);
    ASSERT_EQ(cfg_SetConfigType(), 0);
    // Checked before the addresses are adjusted, so even then no record is given out from the
    // foreign address. The adjustment then sets it to 0.
    EXPECT_EQ(locateRecord<be32>(tableNamed("ALPHA")), nullptr);
    ASSERT_EQ(cfg_AdjustTableAddrs(), 0);
    EXPECT_EQ(tableNamed("ALPHA")->db_addr.address(), 0U);
}

TEST(ConfigLoading, DropsTheRamCopyOfTheOldConfiguration)
{
    loadConfiguration(describeWords("ALPHA", {1}));
    // Replaces the image under a configuration that is already loaded. If anything of the old one
    // were kept in RAM, the lookup below would still give 1.
    placeImage(configurationImage(describeWords("ALPHA", {2})));
    cfg_CheckConfigType();
    EXPECT_THAT(wordsOf("ALPHA"), ElementsAre(2));
}

TEST(ConfigLoading, ABackupMayLinkToTheHeapThatItLacks)
{
    loadConfiguration(describeWords("ALPHA", {1}));
    // RUNTIME lies in the heap but is linked into the same tree, so the backup contains a link to
    // a table that is not in it.
    createWords("RUNTIME", RAM_TBL, 1);
    Image image{backup()};
    EXPECT_EQ(checkConfigImage(image.bytes, ImageKind::backup), ImageFault::none);
    // A link back to the root makes a cycle. Tolerating links to the heap must not mean that the
    // links inside the backup go unchecked.
    image.lesser().lesser_node = image.header().dbase_anchor;
    EXPECT_EQ(checkConfigImage(image.bytes, ImageKind::backup), ImageFault::badTree);

    Image rootless{backup()};
    // The root itself may not be such a table: a backup without its root has no tree to restore.
    rootless.header().dbase_anchor = Ptr32<TID>::at(toAddress(tableNamed("RUNTIME")));
    rootless.seal<nvhead>(ImageKind::backup);
    EXPECT_EQ(checkConfigImage(rootless.bytes, ImageKind::backup), ImageFault::badTree);
}

TEST(ConfigLoading, ABackupMayNotLinkOutsideConfigurationMemory)
{
    loadConfiguration(describeWords("ALPHA", {1}) + describeWords("BETA", {2}));
    // Neither in configuration memory nor in its heap, unlike the link to RUNTIME that is accepted
    // above.
    const auto outside = Ptr32<TID>::at(kElsewhere);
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
        // Needed for the anchor, which is part of the header; for the other links the CRC comes
        // out as it was.
        image.seal<nvhead>(ImageKind::backup);
        EXPECT_EQ(checkConfigImage(image.bytes, ImageKind::backup), ImageFault::badTree);
    }
}

TEST(ConfigLoading, ABackupMayNotLinkIntoTheNextPartition)
{
    loadConfiguration("partitions 2");
    createWords("RUNTIME", RAM_TBL, 1);
    Image image{backup()};
    EXPECT_EQ(checkConfigImage(image.bytes, ImageKind::backup), ImageFault::none);
    // The target is a real table inside the backup, so the address looks plausible; it is refused
    // because it belongs to the other partition.
    image.at<TID>(image.partition(0).dbase_anchor.address()).lesser_node = image.partition(1).dbase_anchor;
    EXPECT_EQ(checkConfigImage(image.bytes, ImageKind::backup), ImageFault::badTree);
}

TEST(ConfigLoading, TheDefaultHasAHeapButNoTree)
{
    loadConfiguration("partitions 2");
    // Follows a load with two partitions, so the checks below also show that nothing of the
    // partitioned state is left.
    cfg_CreateDefaultConfiguration();
    // Three flags that are each expected to be 1.
    EXPECT_EQ(cfg_TestUserflag() + cfg_TestForDefaultedConfig() + cfg_IsSingleNode, 3);
    // 0x128 is 296: the header's 294 bytes and two more that bring it to a multiple of four.
    EXPECT_EQ(cfg_GetConfigSize(), 0x128U);
    EXPECT_EQ(systemState(), kStateServiceMode);
    EXPECT_EQ(ownHeader()->end.header_crc, korva::crc32(ownHeader(), 290));
    EXPECT_EQ(J581_VerifyDatabase(), 1);
    EXPECT_EQ(cfg_GenerateTableCSum(0), -1);

    TID* tid = nullptr;
    // There is no root to link a table to, so the creation is refused even for a table in RAM. The
    // heap itself works, as the allocation after it shows.
    EXPECT_EQ(create_table(nullptr, 1, 4, RAM_TBL, "ANY", &tid), DB_BAD_AREA);
    EXPECT_EQ(toAddress(nvalloc(4)), 0x50010138U);
}

} // namespace
