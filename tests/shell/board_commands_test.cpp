/*
 * Runs shell commands on a small configuration built in memory and checks the text they print and
 * the status they return. The entries of a dialogue run in order, so a later command often proves
 * what an earlier one did or left alone. The address tests follow a change from the stored table
 * through a restart, and the boot and clock tests also call the functions behind the commands
 * directly. A configuration has to be loaded before the commands that look up tables in it.
 */
#include "foundation/config/config_memory.h"
#include "foundation/config/partitions.h"
#include "foundation/support/text.h"
#include "foundation/time/clock.h"
#include "monitor/security/passwords.h"
#include "monitor/security/user_record.h"
#include "shell/commands/handlers.h"
#include "shell/commands/network_tables.h"
#include "shell/commands/time.h"
#include "tests/shell/script.h"
#include "tests/support/board.h"
#include "tests/support/console.h"
#include "tests/support/data_service.h"
#include "tests/support/kernel.h"

namespace korva::test {
namespace {

void loadNetwork(const char* description = "")
{
    loadConfiguration(description, {tableOf("Q846_IF", std::vector<InterfaceRecord>{{0, 0x0A000001, {}}}),
                                    tableOf("Q846HOST", std::vector<HostRecord>{{"self", 0x0A000001, 0},
                                                                                {"Master", 0xC0A80102, 0}})});
}

TEST(HostAddress, RefusalsChangeNothing)
{
    loadConfiguration();
    expectDialogue({{"cip", "ERROR: Table 'Q846HOST' not found\n", 0x15}});
    loadNetwork();
    // The name must match in full, though not in case: "master" finds "Master" but "mast" does
    // not. The long name has 17 letters, one more than allowed. The listing and "si" come last
    // because they show that the refusals left both the addresses and the modified notice
    // untouched.
    expectDialogue({
        malformed("cip master"),
        {"cip master 10.0.0", "ERROR: Invalid IP address '10.0.0'\n", 0x17},
        {"cip master 10.0.0.256", StartsWith("ERROR: Invalid IP"), 0x17},
        {"cip master 10.0.0.2.3", StartsWith("ERROR: Invalid IP"), 0x17},
        {"cip mast 10.0.0.2", "ERROR: Host name 'mast' not found\n", 0x18},
        {"cip abcdefghijklmnopq 10.0.0.2", HasSubstr("is too long (Max:16)"), 0x18},
        {"cip master 192.168.1.2", HasSubstr("Update not necessary."), 0x19},
        {"cip master 10.0.0.1", StartsWith("ERROR: Attempting to change to the KORVA's IP address"), 0x1B},
        {"cip", " 1) self             10.0.0.1\n 2) Master           192.168.1.2\n"},
        {"si", Not(HasSubstr("NOTICE"))},
    });
}

TEST(HostAddress, AChangeLeavesEveryChecksumSoundAndActsAfterARestart)
{
    for (const char* description : {"", "partitions 2"}) {
        loadNetwork(description);
        expectDialogue({
            {"cip MASTER 10.0.0.2", "Update complete.\nA reboot is required for these changes to take effect\n"},
            {"dir /v", HasSubstr(" OK\n")},
            {"cs", HasSubstr(": OK\n")},
            {"si", HasSubstr("** NOTICE: A data table has been modified.")},
        });
        // A configuration may come without this header, and then there is no header checksum to
        // compare.
        if (const multinode_nvhead* header = globalHeader()) {
            EXPECT_EQ(header->end.header_crc, expectedHeaderCrc(*header));
        }
        EXPECT_EQ(tableRecords<HostRecord>("Q846HOST")[1].address, 0xC0A80102);
        restartConfiguration();
        EXPECT_EQ(tableRecords<HostRecord>("Q846HOST")[1].address, 0x0A000002U);
    }
}

TEST(NetworkCommands, EpAndSipCheckTheSystemAndTheirArgument)
{
    loadConfiguration();
    // Without the network tables and the redundant state both commands stop at their system check,
    // before the argument matters.
    expectDialogue({{"ep 5", StartsWith("NOTICE: This is not a LAN base device"), 1},
                    {"sip", "ERROR: Not a Redundant system\n", 40}});
    loadNetwork();
    systemState() = kStateRedundant | kStateActive;
    // The range is tested at its edges: 240 is accepted, even with a trailing "m", and 241 is
    // refused. -1 is no duration but switches the echo off. "sip b" passes the argument check and
    // then finds no standby among the two hosts loaded.
    expectDialogue({
        {"ep", "ICMP Echo (PING) has been enabled for the next 1 minute(s).\n"},
        {"ep 240m", HasSubstr("next 240 minute(s)")},
        {"ep -1", "ICMP Echo is disabled\n"},
        {"ep 241", "ERROR: Invalid duration:241. Valid durations are between 1 - 240 minutes\n", 11},
        {"ep x", "ERROR: Invalid duration specified:'x'\n", 10},
        {"sip c", "ERROR: Invalid argument\n", 30},
        {"sip b", "ERROR: Standby IP not found\n", 20},
    });
}

TEST(Boot, BbaudKeepsOneOfTwoRates)
{
    const Board board;
    loadConfiguration();
    // The refused rates must leave 19200 in place, which the plain "bbaud" shows. After "/R" the
    // rate is back at 9600.
    expectDialogue({
        {"bbaud 19200", HasSubstr("No errors")},
        {"bbaud 38400", "ERROR: Baud rate 38400 is not supported.\n", 8},
        {"bbaud x", StartsWith("bbaud: 'x' is not"), 7},
        {"bbaud", StartsWith("Current baud rate: 19200\nValid baud rates are:\n  9600 \n 19200 \nUsage: bbaud")},
        {"bbaud /R", HasSubstr("reinitialized")},
        {"bbaud", StartsWith("Current baud rate: 9600\n")},
    });
}

TEST(Boot, GivesADownloadedConfigurationItsPasswordsAndRestarts)
{
    const Board board;
    UserRecord user{};
    setText(user.name, "anna");
    loadConfiguration("", {tableOf("Q935USER", std::vector{user})});
    // "boot 20 x" has a valid delay and is still refused for the extra word, so none of these
    // lines restarts the board.
    for (const char* line : {"boot abc", "boot /x", "boot 20 x"})
        expectDialogue({{line, HasSubstr("Command Error!\nUsage: boot [delay]\n"), 24}});
    expectDialogue({{"boot abc", StartsWith("boot: 'abc' is not a valid integer value.\n"), 24}});

    const char* const line[] = {"boot", "20"};
    EXPECT_TRUE(reboots([&] { bootCommandFunc(line); }));
    TID* passwords = nullptr;
    // The configuration was loaded with a user table alone, so finding the password table here
    // means that the boot command created it.
    EXPECT_EQ(find_table(kPasswordStore, &passwords), DB_OK);
}

TEST(Time, IsSetOnlyFromAValidText)
{
    _set_t({2024, 2, 29}, {0, 8, 0, 0}, 500);
    // The hour needs both its digits, so "1:02:03" fails like a missing text. Past the form check,
    // the seconds, hours and minutes that are missing or out of range have a status of their own.
    for (const auto& [text, status] : std::initializer_list<std::pair<const char*, CommandStatus>>{{nullptr, 523},
                                                                                                   {"1:02:03", 523},
                                                                                                   {"12:34:", 524},
                                                                                                   {"25:00:00", 525},
                                                                                                   {"12:60:00", 526},
                                                                                                   {"12:00:60", 527}})
        EXPECT_EQ(TIME(kSetTime, text), status);
    // Discards what the refusals printed, because the pattern below is anchored at the start of
    // the output.
    takeConsoleOutput();
    EXPECT_EQ(TIME(kSetTime, "23:59:58"), kSuccess);
    // The old time still reads 08:00:00, so no refused text moved the clock. The date stays the
    // same, as the text sets the time of day alone.
    EXPECT_THAT(takeConsoleOutput(), ContainsRegex("^2024-02-29 08:00:00.5..\nTime is now:2024-02-29 23:59:58.1..\n$"));
}

/// After "sp" WIN's setter is suspended, and the setting waits for it.
TEST(Time, ASettingThatWinDoesNotTakeIsAFailure)
{
    const Board board;
    startWin(WinSetup{});
    _set_t({2024, 2, 29}, {0, 7, 0, 0}, 0);
    EXPECT_EQ(TIME(kSetTime, "23:59:59"), kSuccess);
    EXPECT_EQ(TIME(kSetTime, "08:00:00"), kSuccess);
    expectDialogue({{"sp", ""}});
    takeConsoleOutput();
    // The two settings before "sp" succeed, which ties this failure to the suspension. The hour
    // must still be 8, from the last setting that was taken.
    EXPECT_NE(TIME(kSetTime, "12:30:00"), kSuccess);
    EXPECT_EQ(currentMoment().time.hour, 8);
    EXPECT_THAT(takeConsoleOutput(), HasSubstr("ERROR: The clock was not set: WIN has not taken the setting"));
}

TEST(Time, MeasuresFromTheSavedStart)
{
    const Board board;
    EXPECT_THAT(outputOf([] { TIME(kShowElapsedTime, nullptr); }), HasSubstr("ERROR: Elapsed time not available."));
    TIME(kSaveStartTime, nullptr);
    // One tick is a millisecond here: 3,723,500 of them are 3723.5 seconds, or 1 hour, 2 minutes
    // and 3.5 seconds. The patterns leave the last digit open for a few ticks of running time.
    os::taskDelay(3'723'500);
    EXPECT_THAT(outputOf([] { TIME(kShowElapsedTime, nullptr); }),
                ContainsRegex(" Elapsed:01:02:03.50. \\(3723.50.sec\\)\n"));
}

} // namespace
} // namespace korva::test
