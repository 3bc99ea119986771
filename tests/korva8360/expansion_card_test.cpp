/*
 * Brings up the simulated expansion card and checks which serial terminals appear, what its board
 * information falls back to, and what the register access functions print or record. The accessors
 * take a tag with each call: in these tests tags above 10000 print the access, while small ones
 * stay silent and are recorded once serexp_tracing is set. The fixture takes the bus handle out of
 * the driver's channel, so the Board has to exist first.
 */
#include "korva8360/expansion_card.h"
#include "korva8360/expansion_registers.h"
#include "korva8360/version_probes.h"
#include "os/io.h"
#include "tests/support/board.h"
#include "tests/support/console.h"

#include <gtest/gtest.h>

namespace korva::test {
namespace {

using test::takeConsoleOutput;

constexpr std::uint32_t kBaseRegister = 0x880044B0;
constexpr std::uint32_t kControlRegister = 0x880044C0;

struct ExpansionCard : ::testing::Test {
    Board board;
    // Members are initialised in order of declaration, so this must stay below board.
    os::VxbHandle handle = static_cast<os::SerexpChannel*>(os::pPlbBus->instances->pDrvCtrl)->handle;
};

TEST_F(ExpansionCard, OnlyFittedGroupsBecomeTerminals)
{
    // Bits 0 and 2 are set. Each group covers seven units, so 8 to 14 and 22 to 28 become
    // terminals.
    host::overrideSetting("pmc.groups", "0x5");
    EXPECT_EQ(korvFindPmcFpgaVersion(), nullptr);
    ae_enablePMC();

    EXPECT_EQ(os::vxbRead32(handle, kBaseRegister), 0x1000U);
    std::string present;
    for (int unit = 8; unit < 36; ++unit)
        present += os::iosDevExists(("/tyCo/" + std::to_string(unit)).c_str()) ? '#' : '.';
    EXPECT_EQ(present, "#######.......#######.......");
    EXPECT_STREQ(korvFindPmcFpgaVersion(), "2.1");

    takeConsoleOutput();
    // The second call finds port 8 already made and gives up after one message.
    ae_enablePMC();
    os::pPlbBus = nullptr;
    ae_enablePMC();
    EXPECT_EQ(takeConsoleOutput(), "SX_Korva::Couldn't create tty, port8\nae_sx@111: no pPlbBus \n");
}

TEST_F(ExpansionCard, ADescriptorThatDoesNotAnswerGivesThePresets)
{
    int major = 0;
    int minor = 0;
    char description[8] = "stale";
    // Six bytes hold "1.1.2" and its zero exactly.
    char revision[6];
    EXPECT_EQ(korva_getBoardInfo(-1, &major, &minor, description, sizeof description, revision, sizeof revision), 0);
    EXPECT_EQ(std::pair(major, minor), std::pair(255, 254));
    EXPECT_STREQ(description, "");
    EXPECT_STREQ(revision, "1.1.2");
}

TEST_F(ExpansionCard, HighTagsPrintTheAccess)
{
    // Printed lines show the tag less 10000, here 7. The last argument chooses the read-back: 0
    // none, 1 one, 2 two.
    serexp_wr_reg_f(10007, handle, kControlRegister, 0x10305, 0);
    EXPECT_EQ(serexp_rmw_reg_f(10289, handle, kControlRegister, 0xFFF0, 0x00FF), 0x10305U);
    serexp_wr_reg_f(10001, handle, kBaseRegister + 3, 0x42, 2);
    serexp_wr_reg_f(10002, handle, 0x88004530, 0x42, 1);
    EXPECT_EQ(takeConsoleOutput(),
              "_wr_reg_f_12): L:   7 R:H0_CTRL    Wr:$0305\r\n"
              "_rd_reg_f_10): L: 289 R:H0_CTRL    =$10305\r\n"
              "_rmw_reg_f_10): L: 289 H:$0010 R:H0_CTRL    V:$0000fff0 M:$000000ff reg_val:$00010305\r\n"
              "_wr_reg_f_10): L: 289 R:H0_CTRL    Wr:$01f0 Rb:$00f0.\r\n"
              "R:Base_01    V:$00000042 Rb:[$42, $42]\r\n"
              "_wr_reg_f_10): L:   2 R:$88004530 Wr:$0042 Rb:$00ff - diff\r\n");
    EXPECT_STREQ(decodeRegName(0x8800452C).data(), "H1_NA04   ");
}

TEST_F(ExpansionCard, TheTraceStopsWhenFull)
{
    serexp_rd_reg_f(1, handle, kControlRegister);
    serexp_tracing = 1;
    // Tags 100 to 399 make 300 accesses, but the trace holds 255, so the last one kept is 100 +
    // 254 = 354. The read before tracing began is not among them.
    for (int tag = 100; tag < 400; ++tag)
        serexp_wr_reg_f(tag, handle, kControlRegister, tag, tag % 2);

    EXPECT_EQ(serexp_traceCount, 255);
    EXPECT_EQ(serexp_trace.back().tag, 354);
    EXPECT_EQ(serexp_trace[0].kind, AccessKind::write);
    EXPECT_EQ(serexp_trace[1].kind, AccessKind::writeAndReadBack);
    EXPECT_EQ(serexp_trace[1].read, 101U);
    EXPECT_EQ(takeConsoleOutput(), "");
}

} // namespace
} // namespace korva::test
