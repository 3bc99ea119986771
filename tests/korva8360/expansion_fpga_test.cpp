/*
 * Programs a new FPGA image from a file and checks that the card goes on reporting the old version
 * until the simulated power-on loads the new one. Refusals come first, each with its own code: no
 * card fitted, file missing, file empty.
 */
#include "korva8360/expansion_fpga.h"

#include "korva8360/version_probes.h"
#include "korva8360/watchdog.h"
#include "platform/host/serial/expansion_card.h"
#include "tests/support/board.h"
#include "tests/support/console.h"
#include "tests/support/terminal.h"

#include <gmock/gmock.h>

namespace korva::test {
namespace {

TEST(ExpansionFpga, ANewImageRunsFromTheNextPowerOn)
{
    const Board board;
    putFile("/ram/fpga.xsvf", "...KORVA PMC FPGA 3.14\n...");
    putFile("/ram/empty.xsvf", "");
    EXPECT_EQ(korva_programPmcFpga("/ram/fpga.xsvf"), 515);
    fitExpansionCard(2, 1);
    EXPECT_EQ(korva_programPmcFpga("/ram/missing.xsvf"), 516);

    // The call swaps: it sets the given values and hands back the previous ones. Calling it again
    // after programming therefore reveals the setting left behind, which must still be 0x12 and
    // 0x3456.
    std::uint32_t mode = 0x12;
    std::uint32_t timeout = 0x3456;
    korva_setWatchdogTimer(&mode, &timeout);
    EXPECT_EQ(korva_programPmcFpga("/ram/empty.xsvf"), 518);
    takeConsoleOutput();
    EXPECT_EQ(korva_programPmcFpga("/ram/fpga.xsvf"), 0);
    EXPECT_THAT(takeConsoleOutput(), testing::EndsWith("File size = 26 bytes\n\nProgramming starting...\n\n"
                                                       "PMC FPGA programming succeeded\n"
                                                       "Power must be cycled to load the new image\n"
                                                       "Elapsed time = 0 seconds\n"));
    korva_setWatchdogTimer(&mode, &timeout);
    EXPECT_EQ(std::pair(mode, timeout), std::pair(0x12U, 0x3456U));

    EXPECT_STREQ(korvFindPmcFpgaVersion(), "2.1");
    host::loadExpansionFpga();
    EXPECT_STREQ(korvFindPmcFpgaVersion(), "3.14");
}

} // namespace
} // namespace korva::test
