/*
 * Swaps the primary and secondary firmware directories while cutting the power at one point after
 * another, and lets the recovery run after each cut. The files must then be wholly swapped or
 * wholly unswapped.
 */
#include "korva8360/firmware_swap.h"
#include "tests/support/board.h"

#include <gtest/gtest.h>

namespace korva::test {
namespace {

using Files = std::map<std::string, std::string>;

const Files kBefore = {{"primary/appl.out", "one"}, {"secondary/appl.out", "two"}};
const Files kSwapped = {{"primary/appl.out", "two"}, {"secondary/appl.out", "one"}};

TEST(FirmwareSwap, AfterAnyPowerCutItIsUndoneOrGetsFinished)
{
    const Board board;
    for (const auto& [path, content] : kBefore)
        putFile("/tffs0/" + path, content);
    board.saveVolumes("before");

    std::uint32_t cut = 1;
    // The loop ends with the first run that outlasts its cut, so the final check sees an
    // undisturbed swap. The count check below proves that at least three cuts really happened.
    for (; Board::run([] { korva_swapFwDirectories(); }, cut) == RunEnd::powerCut; ++cut) {
        Board::run([] { finishInterruptedSwap(); });
        const Files files = filesBelow("/tffs0");
        EXPECT_TRUE(files == kBefore || files == kSwapped) << "cut " << cut;
        board.restoreVolumes("before");
    }
    EXPECT_GT(cut, 3U);
    EXPECT_EQ(filesBelow("/tffs0"), kSwapped);
}

TEST(FirmwareSwap, WithoutASecondaryItFailsAndKeepsThePrimary)
{
    const Board board;
    putFile("/tffs0/primary/appl.out", "one");
    EXPECT_EQ(korva_swapFwDirectories(), -1);
    EXPECT_EQ(filesBelow("/tffs0"), (Files{{"primary/appl.out", "one"}}));
}

} // namespace
} // namespace korva::test
