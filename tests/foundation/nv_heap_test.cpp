/*
 * Checks the allocator for non-volatile memory and the error log that keeps its records there.
 * Heap blocks form a doubly linked list in address order, which the tests reduce to a list of
 * sizes and compare after allocating and freeing. The log is a linked list too, reached through a
 * system pointer and read back as texts. The configuration is loaded anew for each test, so the
 * heap starts as one free block and the log is empty.
 */
#include "foundation/config/config_memory.h"
#include "foundation/config/partitions.h"
#include "foundation/config/system_pointers.h"
#include "foundation/memory/allocators.h"
#include "foundation/memory/nv_heap.h"
#include "foundation/support/text.h"
#include "foundation/system/error_log.h"
#include "foundation/time/clock.h"
#include "tests/support/configuration.h"

#include <gmock/gmock.h>

using namespace korva;
using testing::ElementsAre;

namespace {

// The size of the last free block depends on the configuration, so a fixed marker takes its place.
constexpr int kRest = 0;

/// The sizes of the blocks, negative for free ones; the free block at the end is `kRest`.
std::vector<int> layout()
{
    std::vector<int> sizes;
    const nvblock* preceding = nullptr;
    for (const nvblock* block = firstNvBlock(); block; block = nextNvBlock(*block)) {
        // The backward links are checked along the way, so each comparison of a layout also tests
        // the list itself.
        EXPECT_EQ(block->prev.get(), preceding);
        const int size = block->size;
        sizes.push_back(block->in_use ? size : block->next ? -size : kRest);
        preceding = block;
    }
    // The last block must end 16 bytes before the end of the memory at 0x51000000. A size lost in
    // splitting or merging would show here.
    EXPECT_EQ(toAddress(preceding) + preceding->size, 0x50FFFFF0);
    return sizes;
}

kernel_error_rec* logHead()
{
    return fromAddress<kernel_error_rec>(systemPointer(kSysErrorLog));
}

std::vector<std::string> logTexts()
{
    std::vector<std::string> texts;
    for (const kernel_error_rec* record = logHead(); record; record = record->next)
        texts.emplace_back(fieldText(record->text));
    return texts;
}

struct NvHeap : testing::Test {
    void SetUp() override { test::loadConfiguration(); }
};
using ErrorLog = NvHeap;

TEST_F(NvHeap, SplitsAndMerges)
{
    // Sizes are rounded up to a multiple of 4, and a header of 16 bytes is added: 1 becomes 20, 5
    // becomes 24.
    void* blocks[] = {nvalloc(1), nvalloc(5), gnvalloc(16), nvalloc(4)};
    EXPECT_THAT(layout(), ElementsAre(20, 24, 32, 20, kRest));
    nvfree(blocks[0]);
    gnvfree(blocks[2]);
    EXPECT_THAT(layout(), ElementsAre(-20, 24, -32, 20, kRest));
    // Both neighbours are free, so the three blocks merge into one of 20 + 24 + 32 = 76 bytes.
    nvfree(blocks[1]);
    EXPECT_THAT(layout(), ElementsAre(-76, 20, kRest));

    // This needs 60 of the 76 bytes. The remaining 16 would hold a header and no data, so the
    // whole block is handed out. A request for 40 needs 56 and leaves 20, enough for a block of
    // its own.
    EXPECT_EQ(nvalloc(44), blocks[0]);
    EXPECT_THAT(layout(), ElementsAre(76, 20, kRest));
    nvfree(blocks[0]);
    EXPECT_EQ(nvalloc(40), blocks[0]);
    EXPECT_THAT(layout(), ElementsAre(56, -20, 20, kRest));
}

TEST_F(NvHeap, RefusesImpossibleSizesAndWhatIsNoBlock)
{
    // The two largest sizes wrap around to a small number once they are rounded or the header is
    // added.
    for (const std::uint32_t size : {0U, 0x00FF0000U, 0xFFFFFFF0U, 0xFFFFFFFFU})
        EXPECT_EQ(nvalloc(size), nullptr) << size;

    // The data of a real block is made to look like a header in use. nvfree must refuse the
    // address behind it, so it cannot rely on the bytes in front of the pointer.
    auto* lookalike = static_cast<nvblock*>(nvalloc(64));
    *lookalike = {nullptr, nullptr, 1, 32};
    EXPECT_EQ(nvfree(lookalike + 1), -1);
    EXPECT_EQ(nvfree(nullptr), -2);
    EXPECT_EQ(nvfree(lookalike), 0);
    EXPECT_EQ(nvfree(lookalike), -1);
    EXPECT_THAT(layout(), ElementsAre(kRest));
}

TEST_F(NvHeap, EndsAtADamagedBlock)
{
    ASSERT_NE(nvalloc(4), nullptr);
    // The block now follows itself, and a search without a check would never end.
    firstNvBlock()->next = firstNvBlock();
    EXPECT_EQ(nvalloc(4), nullptr);
}

TEST_F(ErrorLog, StampsShortTextsAndSplitsLongOnes)
{
    _set_t({2021, 3, 4}, {0, 5, 6, 7}, 0);
    // The stamp has 20 characters. With 59 more and a terminator it fills 80 bytes, while 60 more
    // do not fit, so the stamp gets a record of its own.
    const std::string stamp = "03/04/2021 05:06:07>";
    EXPECT_EQ(_kernel_error_log(std::string(59, 'a').c_str()), 0);
    EXPECT_EQ(_kernel_error_log(std::string(60, 'b').c_str()), 0);
    systemState() = 0x44;
    EXPECT_EQ(_kernel_error_log_fmt("%d%s", 7, std::string(90, 'c').c_str()), 0);

    // The state word stands at the head although it was set after two entries. The formatted text
    // of 91 characters is cut to 80.
    EXPECT_THAT(logTexts(), ElementsAre("0044 - SYSTEM STATE WORD", stamp + std::string(59, 'a'), stamp,
                                        std::string(60, 'b'), stamp, "7" + std::string(79, 'c')));
    // Logging changes the header, so its checksum must have been renewed.
    EXPECT_EQ(ownHeader()->end.header_crc, korva::crc32(ownHeader(), 290));
}

TEST_F(ErrorLog, AFailedEntryLeavesNothingBehind)
{
    systemState() = kStateServiceMode;
    EXPECT_EQ(_kernel_error_log("off"), 1);
    systemState() = 0;

    // About 200 bytes stay free. The entry needs a head, a stamp and a text record, which do not
    // fit together, so what was already allocated has to be given back.
    void* most = nvalloc(firstNvBlock()->size - 16 - 200);
    const auto before = layout();
    EXPECT_EQ(_kernel_error_log(std::string(70, 'x').c_str()), 1);
    EXPECT_EQ(logHead(), nullptr);
    EXPECT_EQ(layout(), before);

    nvfree(most);
    ASSERT_EQ(_kernel_error_log("fits"), 0);
    // The second record points back to the head, so a search for the end of the log must notice
    // the circle.
    logHead()->next->next = logHead();
    EXPECT_EQ(_kernel_error_log("into a circle"), 1);
}

} // namespace
