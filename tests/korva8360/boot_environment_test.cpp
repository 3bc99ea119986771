/*
 * Changes boot variables through the public calls and then reads the raw EEPROM image, so return
 * codes and stored bytes are both checked. The store is a four-byte checksum at offset 256,
 * followed by NAME=value entries parted by zeros in the 2044 bytes from offset 260. seed() writes
 * entries directly and leaves the checksum alone, which sets up contents the update call would
 * refuse or never produce. Overridden settings make the simulated EEPROM protected or failing.
 */
#include "korva8360/boot_environment.h"
#include "os/eeprom.h"
#include "platform/host/storage/eeprom.h"
#include "platform/host/storage/power.h"
#include "tests/support/board.h"
#include "tests/support/console.h"

#include <gmock/gmock.h>

namespace korva::test {
namespace {

using namespace std::string_literals;
using test::takeConsoleOutput;
using ::testing::EndsWith;
using ::testing::HasSubstr;

struct BootEnvironment : ::testing::Test {
    Board board;

    static std::string stored(std::size_t offset, std::size_t length)
    {
        return fileContent("/eeprom.bin").value_or("").substr(offset, length);
    }
    /// Without the zeros behind them.
    static std::string entries()
    {
        const std::string all = stored(260, 2044);
        return all.substr(0, all.find_last_not_of('\0') + 1);
    }
    static void seed(const std::string& text) { ASSERT_EQ(os::qfxEepromWrite(0, 260, text.size(), text.data()), 0); }
};

TEST_F(BootEnvironment, AChangedVariableMovesToTheEndUnderAStandardChecksum)
{
    // BOOT is a prefix of BOOTDEV and is set twice: a match must cover the whole name, and the
    // second BOOT must replace the first and land behind IP.
    for (const auto& [name, value] : {std::pair{"BOOTDEV", "b"}, {"BOOT", "a"}, {"IP", "c"}, {"BOOT", "d"}})
        ASSERT_EQ(qfxUpdateBRAXEnvVar(name, value), 0);
    EXPECT_EQ(entries(), "BOOTDEV=b\0IP=c\0BOOT=d"s);
    EXPECT_EQ(stored(256, 4), "\x36\x22\x34\xB6"); // As zlib computes it.

    const std::uint32_t writes = host::changesSoFar();
    // Storing the value already there and removing an unknown name both succeed without a single
    // write, which the change counter proves.
    EXPECT_EQ(qfxUpdateBRAXEnvVar("BOOT", "d"), 0);
    EXPECT_EQ(qfxUpdateBRAXEnvVar("BOO", nullptr), 0);
    EXPECT_EQ(host::changesSoFar(), writes);

    EXPECT_EQ(qfxUpdateBRAXEnvVar("BOOTDEV", ""), 0);
    EXPECT_EQ(entries(), "IP=c\0BOOT=d"s);
    EXPECT_EQ(qfx_crc32(qfx_crc32(0, "1234", 4), "56789", 5), 0xCBF43926);
}

TEST_F(BootEnvironment, WhatDoesNotFitChangesNothing)
{
    // The filler takes 1996 bytes and its zero. "B=" with 39 letters and a zero adds 42, giving
    // 2039, and is refused; with 38 letters the sum is 2038 and fits.
    const std::string filler = "A=" + std::string(1994, 'x');
    seed(filler);
    EXPECT_EQ(qfxUpdateBRAXEnvVar("B", std::string(39, 'y').c_str()), -1);
    // The old A must outlive a replacement that is too long, so the size has to be settled before
    // anything is removed.
    EXPECT_EQ(qfxUpdateBRAXEnvVar("A", std::string(5000, 'y').c_str()), -1);
    EXPECT_EQ(qfxUpdateBRAXEnvVar("", "y"), -1);
    EXPECT_EQ(entries(), filler);
    EXPECT_EQ(stored(256, 4), "\0\0\0\0"s);
    EXPECT_EQ(qfxUpdateBRAXEnvVar("B", std::string(38, 'y').c_str()), 0);
}

TEST_F(BootEnvironment, MalformedEntriesAreSurvived)
{
    seed("junk\0A=1"s);
    EXPECT_EQ(qfxUpdateBRAXEnvVar("A", "2"), 0);
    EXPECT_EQ(entries(), "junk\0A=1\0A=2"s);

    // This entry fills all 2044 bytes, so no zero ends it. The listing shows its first 64
    // characters, and replacing it still works because its own space is given up.
    seed("A=" + std::string(2042, 'x'));
    EXPECT_EQ(qfxUpdateBRAXEnvVar("B", "1"), -1);
    EXPECT_EQ(listBraxEnv(), 0);
    EXPECT_THAT(takeConsoleOutput(), EndsWith("\n 1) A=" + std::string(62, 'x') + "\n"));
    EXPECT_EQ(qfxUpdateBRAXEnvVar("A", "1"), 0);
    EXPECT_EQ(entries(), "A=1");
}

TEST_F(BootEnvironment, TheCheckLiftsTheWriteProtectionAndLeavesNoTrace)
{
    host::overrideSetting("eeprom.protected", "yes");
    host::powerOnEeprom();
    EXPECT_EQ(qfxUpdateBRAXEnvVar("A", "1"), -1);
    EXPECT_THAT(takeConsoleOutput(), HasSubstr("write-protected"));

    EXPECT_EQ(updateEepromConfig(), 0);
    EXPECT_EQ(takeConsoleOutput(), "");
    EXPECT_EQ(entries(), "");

    host::overrideSetting("eeprom.write_fails", "yes");
    EXPECT_EQ(updateEepromConfig(), -1);
    EXPECT_THAT(takeConsoleOutput(), EndsWith("writable\nUpdateEEPROM: ERROR: Error occured writing to EEPROM\n"));
}

TEST_F(BootEnvironment, TheShellFunctionListsSetsAndZeroes)
{
    seed("BOOTDEV=b\0IP=c"s);
    EXPECT_EQ(BRAX('p', "BOOT", "d"), 0);
    // The entries equal those of the first test, so the checksum bytes 36 22 34 B6 reappear here
    // as two 16-bit halves.
    EXPECT_EQ(takeConsoleOutput(), "CRC:$3622 34b6\n 1) BOOTDEV=b\n 2) IP=c\n 3) BOOT=d\n");
    EXPECT_EQ(BRAX('L', nullptr, nullptr), 543);
    EXPECT_EQ(BRAX('z', nullptr, nullptr), 0);
    EXPECT_EQ(takeConsoleOutput(), "CRC(before):$3622 34b6\nCRC(after): $0000 0000\n");

    EXPECT_EQ(BRAX('p', nullptr, nullptr), 523);
    host::overrideSetting("eeprom.write_fails", "yes");
    EXPECT_EQ(BRAX('z', nullptr, nullptr), 523);
    EXPECT_THAT(takeConsoleOutput(), HasSubstr(") writing byte #0 ($00)\nCRC(after)"));
    host::overrideSetting("eeprom.read_fails", "yes");
    EXPECT_EQ(BRAX('l', nullptr, nullptr), 563);
    EXPECT_EQ(BRAX('z', nullptr, nullptr), 563);
    EXPECT_THAT(takeConsoleOutput(), HasSubstr("ERROR: Error reading EEPROM:-1 ("));
}

} // namespace
} // namespace korva::test
