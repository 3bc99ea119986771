#include "foundation/system/error_log.h"
#include "tests/shell/script.h"
#include "tests/support/board.h"
#include "tests/support/firmware.h"

namespace korva::test {
namespace {

TEST(Switches, AWordThatGoesOnPastTheLetterIsTheUsageErrorAndChangesNothing)
{
    const Board board;
    loadConfiguration();
    putBank("/tffs0/primary", "new");
    putBank("/tffs0/secondary", "old");
    _kernel_error_log("kept");
    ASSERT_EQ(runCommand("bbaud 19200").value, 0);
    const auto volumes = std::pair(filesBelow("/tffs0"), filesBelow("/user"));
    const std::string log = runCommand("el").output;

    // Each was once taken for the switch of its second character.
    expectDialogue({
        malformed("md5 /ram/vxWorks"), // the secondary bank copied over the primary
        malformed("commit /yes"),      // no question asked
        malformed("ch /force"),        // a package forced in
        malformed("fs /ram/x"),        // /tffs0 reformatted as DOS
        malformed("sfd /tffs0"),       // the configuration wiped
        malformed("bbaud /ram/x"),     // a new baud table
        invalidSwitch("el /ram/x"),    // the log cleared
        invalidSwitch("el /wide"),     // the logger listed
        invalidSwitch("d /bogus 0"),   // a dump
        invalidSwitch("passwd /sam"),  // the passwords synchronised
    });
    EXPECT_EQ(std::pair(filesBelow("/tffs0"), filesBelow("/user")), volumes);
    EXPECT_EQ(runCommand("el").output, log);
    EXPECT_THAT(runCommand("bbaud").output, StartsWith("Current baud rate: 19200\n"));
}

TEST(Switches, AValueRightBehindTheLetterIsWholeOrTheUsageError)
{
    const Board board;
    loadConfiguration();
    const auto listing = HasSubstr("status      bytes   blocks  avg block");
    expectDialogue({
        {"qr /v", listing},
        {"qr /V0", listing},
        {"qr /v2", listing},
        invalidSwitch("qr /v3"),
        invalidSwitch("qr /vx"),
        invalidSwitch("qr /v/"),
        invalidSwitch("qr /v12"),
        invalidSwitch("qr /nx"),
        {"si /F", HasSubstr("KORVA Board Information")},
        invalidSwitch("si /fx"),
        invalidSwitch("si /f/x"),
        invalidSwitch("si f"),
        {"hdlc /lx", StartsWith("ERROR: Invalid argument:'/lx'\nInvalid switch!\nUsage: hdlc"), 1},
        {"hdlc /l /ee", StartsWith("ERROR: Invalid argument:'/ee'\nInvalid switch!\nUsage: hdlc"), 1},
    });
}

} // namespace
} // namespace korva::test
