/*
 * Saves the loaded configuration to a file, restores it and dumps it, checking that each command
 * refuses when its conditions are not met. Backup and restore need the application processes
 * suspended first, so their dialogue runs before and after "sp" in one session. The dump tests
 * count the files in /ram to show that a refusal writes nothing.
 */
#include "foundation/executive/events.h"
#include "monitor/security/stored_table.h"
#include "tests/shell/script.h"
#include "tests/support/board.h"
#include "tests/support/process.h"
#include "tests/support/user_events.h"

namespace korva::test {
namespace {

TEST(BackupCommands, WaitForTheApplicationsToBeSuspendedAndLogTheRestore)
{
    const Board board;
    loadConfiguration("table SAVED\nfield text text[4]\nrecord \"old\"");
    // Waits for an event without end, so there is a running process until "sp" suspends it.
    startProcess("APPL", 100, [] { wait_v(1, kAnyEvent, 0, nullptr); });

    ShellSession session;
    expectDialogue(session, {
                                {"bkucfg", HasSubstr("Suspend all processes first!"), 12},
                                {"rstrcfg", HasSubstr("Suspend all processes first!"), 12},
                                malformed("bkucfg a b"),
                                {"sp", testing::_},
                                {"bkucfg", ContainsRegex("Using file '/tffs0/config.bin'.*Configuration Saved")},
                                {"rstrcfg /ram/none", HasSubstr("ERROR: File '/ram/none' not found."), 24},
                            });
    // Damages the copy in memory after the backup was written, so "old" can only come back from
    // the file.
    tableContent("SAVED")[0] = 'X';
    expectDialogue(session, {{"rstrcfg", HasSubstr(" - Verification Complete.")}});
    EXPECT_STREQ(tableContent("SAVED").data(), "old");
    // Exactly one event is expected: the successful restore is logged, the backup and the restore
    // of the missing file are not.
    EXPECT_THAT(takeUserEvents(), testing::ElementsAre(StartsWith("14 tester ")));
}

TEST(DumpCommand, SaysWhyNothingWasWritten)
{
    const Board board;
    expectDialogue({{"dc", StartsWith("ERROR: No configuration is loaded - nothing dumped\nCommand Error!"), 24}});
    loadConfiguration();
    expectDialogue({{"dc /none/dump.bin", StartsWith("ERROR: Could not create '/none/dump.bin'\nCommand Error!"), 24}});
    EXPECT_EQ(filesBelow("/ram").size(), 0U);
}

TEST(DumpCommand, WritesOnlyToANameThatEndsAsADump)
{
    const Board board;
    loadConfiguration();
    const std::string refusal = "ERROR: A configuration dump is written only to a file name ending '.bin' or '.BIN'";
    // The ending may be all small or all capital letters; the mixed ".Bin" is refused.
    expectDialogue({
        {"dc /ram/dump.Bin", StartsWith(refusal + ", not '/ram/dump.Bin'\nCommand Error!"), 24},
        {"dc /ram/device.shx", StartsWith(refusal), 24},
        {"dc /ram/DUMP.BIN", StartsWith("Writing 0x")},
    });
    EXPECT_EQ(filesBelow("/ram").size(), 1U);
}

} // namespace
} // namespace korva::test
