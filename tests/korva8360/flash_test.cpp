/*
 * Erases and programs the simulated flash through the installer calls and compares the raw
 * contents, the console output and the version and baud rate readers built on top. The boot ROM,
 * ERI and BRAX regions, the baud table and the file volumes are separate areas, and work on one
 * must leave the others alone. putFlash() and flashContent() go around the code under test to
 * prepare and inspect bytes. Power cuts and overridden settings supply the failures.
 */
#include "korva8360/baud_table.h"
#include "korva8360/flash_regions.h"
#include "korva8360/tffs_sockets.h"
#include "korva8360/version_probes.h"
#include "os/board.h"
#include "platform/host/board/hardware.h"
#include "tests/support/board.h"
#include "tests/support/console.h"

#include <gmock/gmock.h>

namespace korva::test {
namespace {

using namespace std::string_literals;
using test::takeConsoleOutput;
using ::testing::HasSubstr;

constexpr std::uint32_t kBootrom = 0xFF800000;
constexpr std::uint32_t kEri = 0xCF000000;
constexpr std::uint32_t kBrax = 0xFFF00000;
// BRAX starts at 0xFFF00000 and is 0xE0000 long, so the table begins right behind it and fills the
// last 0x20000 bytes of the 32-bit address space.
constexpr std::uint32_t kBaudTable = 0xFFFE0000;

struct Flash : ::testing::Test {
    Board board;

    static int rate(int (*reader)(int*) = korvaGetBraxBaudRate)
    {
        int value = 0;
        EXPECT_EQ(reader(&value), 0);
        return value;
    }
};

TEST_F(Flash, EachRegionIsReplacedWithoutTouchingTheOthers)
{
    const struct {
        char letter;
        std::uint32_t base;
        std::size_t size;
        const char* where;
    } regions[] = {
        {'b', kBootrom, 0x6E0000, "bootrom flash @0xff800000"},
        {'e', kEri, 0x800000, "ERI flash @0xcf000000"},
        {'j', kBrax, 0xE0000, "BRAX flash @0xfff00000"},
    };
    korvaSetBraxBaudRate(38400);
    putFile("/tffs0/kept", "1");
    for (const auto& [letter, base, size, where] : regions) {
        // Old bytes at the very end of the region show whether the erase reaches that far, since
        // programming flash can clear bits but not set them.
        putFlash(base + size - 3, "old");
        putFile("/ram/image", std::string(size, letter));
        takeConsoleOutput();
        EXPECT_EQ(korhsp(letter, nullptr), 0);
        EXPECT_EQ(ae_korhsp(letter, "/ram/image"), 0);
        EXPECT_EQ(takeConsoleOutput(), "Erasing "s + where + " ... done\nProgramming " + where + " (" +
                                           std::to_string(size) + " bytes)... done\n");
    }
    // Compared only after all three are programmed, so that damage done by a later region to an
    // earlier one is noticed.
    for (const auto& [letter, base, size, where] : regions)
        EXPECT_TRUE(flashContent(base, size) == std::string(size, letter)) << where;
    EXPECT_EQ(rate(), 38400);
    EXPECT_EQ(fileContent("/tffs0/kept"), "1");

    EXPECT_EQ(korvaFlashErase(nullptr, os::sysFlashGid, 0, nullptr), 0);
    EXPECT_EQ(takeConsoleOutput(), "");
    EXPECT_EQ(flashContent(kEri, 1), "e");
}

TEST_F(Flash, FailuresAreNamedAndPassedOn)
{
    // One byte more than the BRAX region holds, yet small enough for the boot ROM region.
    putFile("/ram/large", std::string(0xE0001, 'x'));
    putFile("/ram/small", "x");
    EXPECT_EQ(korhsp('p', "/ram/small"), -1);
    EXPECT_EQ(korhsp('j', "/ram/none"), -1);
    EXPECT_FALSE(fitsFlashRegion('j', "/ram/large"));
    EXPECT_TRUE(fitsFlashRegion('b', "/ram/large"));
    EXPECT_EQ(takeConsoleOutput(), "HSP: cannot open '/ram/none'\nHSP: '/ram/large' is too large\n");
    EXPECT_EQ(korhsp('j', "/ram/large"), -1);
    // The oversized file was refused before anything was written: the first byte is still in the
    // erased state.
    EXPECT_EQ(flashContent(kBrax, 1), "\xFF");

    // The byte 0x01 lacks the bits of 'x' (0x78), and programming without an erase cannot set
    // them, so the verification fails.
    putFlash(kBrax, "\x01");
    EXPECT_EQ(korhsp('j', "/ram/small"), os::kF2xVerifyFailed);
    EXPECT_THAT(takeConsoleOutput(), HasSubstr("(1 bytes)... \r\n** PROGRAMMING ERROR (#3)**\r\n"));
    host::overrideSetting("flash.erase_fails", "yes");
    EXPECT_EQ(korhsp('j', nullptr), os::kF2xDeviceError);
    EXPECT_EQ(korvaSetBraxBaudRate(kEraseBaudTable), -1);
    EXPECT_THAT(takeConsoleOutput(), HasSubstr("** FLASH ERASE ERROR (#4)**\r\n\r\n** BRAX FLASH ERASE ERROR (#4)**"));
}

TEST_F(Flash, TheBaudTableIsALogThatStartsOverWhenFull)
{
    EXPECT_EQ(korvaSetBraxBaudRate(19200), 0);
    EXPECT_EQ(takeConsoleOutput(), "Baud Rate set (19200Baud) - No errors\n");
    EXPECT_EQ(aeSetBraxBaudRate(115200), 0);
    // Each entry is the rate twice, as four bytes with the highest first: 19200 is 0x4B00 and
    // 115200 is 0x1C200. The 0xFF behind them is the next free place.
    EXPECT_EQ(flashContent(kBaudTable, 17), "\0\0\x4B\0\0\0\x4B\0\0\x01\xC2\0\0\x01\xC2\0\xFF"s);
    EXPECT_EQ(rate(), 115200);
    EXPECT_EQ(host::bootMonitorBaudRate(), 115200);

    // Leaves room for a single eight-byte entry. 2400 takes it, so 4800 finds the table full,
    // which erases it and starts again at the front.
    putFlash(kBaudTable, std::string(0x20000 - 8, '\x01'));
    EXPECT_EQ(korvaSetBraxBaudRate(2400), 0);
    EXPECT_EQ(flashContent(kBaudTable, 1), "\x01");
    EXPECT_EQ(rate(), 2400);
    EXPECT_EQ(korvaSetBraxBaudRate(4800), 0);
    EXPECT_EQ(flashContent(kBaudTable, 9), "\0\0\x12\xC0\0\0\x12\xC0\xFF"s);
}

TEST_F(Flash, ATornRateFallsBackAndHidesNoLaterOne)
{
    // The cut falls inside the writing of an entry, so its two copies do not agree.
    const auto tear = [] { ASSERT_EQ(Board::run([] { korvaSetBraxBaudRate(38400); }, 2), RunEnd::powerCut); };
    korvaSetBraxBaudRate(19200);
    tear();
    EXPECT_EQ(rate(), 9600);
    EXPECT_THAT(takeConsoleOutput(), HasSubstr("BRAX Baud Table reinitialized - done\n"));

    // This time no read comes between the torn entry and the next rate, so the new entry must be
    // found in spite of it.
    tear();
    EXPECT_EQ(korvaSetBraxBaudRate(4800), 0);
    EXPECT_EQ(rate(), 4800);
}

TEST_F(Flash, OnlyTheInstallerTakesTheRateOfAnEmptyTableFromTheVersion)
{
    EXPECT_EQ(rate(aeGetBraxBaudRate), 9600);
    // A version with a rate at its end gives that rate, one without gives 19200, and no version at
    // all gives 9600. Once the table has an entry, the version no longer counts.
    putFlash(kBrax + 0x2000, "KOR Version 1.0.630-2238-009600\n");
    EXPECT_EQ(rate(aeGetBraxBaudRate), 9600);
    putFlash(kBrax + 0x2000, "KOR Version 1.0.630-2238\n");
    EXPECT_EQ(rate(aeGetBraxBaudRate), 19200);
    EXPECT_EQ(rate(), 9600);
    korvaSetBraxBaudRate(2400);
    EXPECT_EQ(rate(aeGetBraxBaudRate), 2400);
}

TEST_F(Flash, VersionsAreReadOutOfTheImages)
{
    putFlash(kBrax, "KOR Version too early\n");
    putFlash(kEri + 32, "Linux-2.6.31.5 v1");
    EXPECT_EQ(korvFindBraxVersion(), nullptr);
    EXPECT_EQ(korvFindEriVersion(), nullptr);
    EXPECT_EQ(os::sysBootromVersion(), nullptr);

    // These 16 characters end at the last address, so the search must stop there instead of
    // wrapping round; the final character is lost.
    putFlash(0xFFFFFFF0, "KOR Version  1.2");
    EXPECT_STREQ(korvFindBraxVersion(), "1.");
    // The 34 digits are cut to 32.
    putFlash(kBrax + 0x1800, "KOR Version   0123456789012345678901234567890123\n");
    EXPECT_STREQ(korvFindBraxVersion(), "01234567890123456789012345678901");
    putFlash(kEri + 32, "Linux-2.6.31.4 v131_0304_54_15-xand the image's data");
    EXPECT_STREQ(korvFindEriVersion(), "v131_0304_54_15-x");
    setBootromVersion("1.5/1 (DEVELOPMENT)");
    EXPECT_STREQ(os::sysBootromVersion(), "1.5/1 (DEVELOPMENT)");
}

TEST_F(Flash, TheTwoVolumesBecomeDrives)
{
    flRegisterComponents();
    EXPECT_EQ(os::flSocketOf(1)->serialNo, os::sysFlashGid1);
    EXPECT_EQ(os::flSocketOf(1)->window.baseAddress, 0xC0000U);
    // Registers a third drive that cannot be reached, so the listing has to report an error for it
    // and still finish.
    f2xRegister(os::sysBootromGid);
    tffsShowAll();
    tffsShow(7);
    EXPECT_EQ(takeConsoleOutput(), "TFFS Version 6.9\n"
                                   "0: socket=F2X: type=0x1b64, unitSize=0x20000, mediaSize=0x7000000\n"
                                   "1: socket=F2X: type=0x1b64, unitSize=0x20000, mediaSize=0x6000000\n"
                                   "2: **** communication failed with error 9 ****\n"
                                   "7: ---- no socket interface installed ----\n");
}

} // namespace
} // namespace korva::test
