/*
 * Checks how user event records become display and CSV lines, and how the shell command `ul` lists
 * and exports them. Decoder tests pass one record straight to J685_DecodeUserLog, while shell
 * tests store a ring as a table first and compare the command's output, value and files. Tests
 * that touch files make a Board before they seed the ring.
 */
#include "monitor/security/user_log.h"

#include "foundation/memory/heap.h"
#include "foundation/support/text.h"
#include "monitor/ring_header.h"
#include "monitor/security/stored_table.h"
#include "tests/support/board.h"
#include "tests/support/configuration.h"
#include "tests/support/shell.h"

#include <gmock/gmock.h>

namespace korva::test {
namespace {

using enum UserEventType;
using testing::HasSubstr;

// The date, time, channel and attempt count are fixed, so expected lines differ only by type, user
// and text. The time's leading 0 shows up in no expected line.
UserEventRecord event(UserEventType type, std::string_view user, std::string_view text = "")
{
    UserEventRecord entry{.type = type, .date{2024, 3, 9}, .time{0, 7, 5, 1}, .attempts = 2};
    setPaddedText(entry.userName, user);
    setPaddedText(entry.channelName, "SSH");
    setPaddedText(entry.text, text);
    return entry;
}

// With three slots, a header of {3, 3, 1} makes slot 1 the oldest and slot 0 the newest, which
// gives the listing order 0, 2, 1.
struct Ring {
    vr_ring_header header;
    char gap[4];
    std::array<UserEventRecord, 3> slots;
};

void seed(const Ring& ring)
{
    loadConfiguration();
    ASSERT_EQ(storeTable(kUserEventTable, sizeof ring, {reinterpret_cast<const char*>(&ring), sizeof ring}), DB_OK);
}

// The returned string owns its characters, so it outlives the local buffer.
std::string decoded(UserEventRecord entry, int mode, int size = 200)
{
    std::vector<char> buffer(size);
    return J685_DecodeUserLog(&entry, buffer.data(), size, mode);
}

TEST(UserLog, EachKindOfEventHasItsDescription)
{
    loadConfiguration();
    const std::pair<UserEventRecord, std::string> cases[] = {
        {event(AuthFailed, "bob"), "<Auth!OK> bob (SSH) - Attempt:2"},
        {event(PWCHG, "amy", "bob"), "<PWCHG  > amy (SSH) Updated User: 'bob'"},
        {event(UserDel, "amy", "bob"), "<UserDel> amy (SSH) Deleted: 'bob'"},
        {event(UserAdd, "bob"), "<UserAdd> *unknown* (SSH) Added: 'bob'"},
        {event(WINCMFL, "", "100%s"), "<WINCMFL> *unknown* (SSH) - 100%s"},
        {event(VRLGIN, "bob"), "<VRLGIN > bob (SSH) "},
    };
    // The text "100%s" must come out unchanged, which shows that it is not taken as a format.
    for (const auto& [entry, line] : cases)
        EXPECT_EQ(decoded(entry, kUserLogDisplay), "\x1b[K24/03/09 07:05:01 " + line);

    EXPECT_EQ(decoded(event(UserEventType{46}, ""), kUserLogDisplay), "Invalid Record. EventType:46");
    EXPECT_EQ(decoded(event(UserEventType{46}, ""), kUserLogCsv), "\"Invalid Record. EventType:46\"");
}

TEST(UserLog, ACsvLineThatDoesNotFitStillClosesItsQuotes)
{
    // Each of the 80 quotes doubles in CSV, so 160 characters exceed even the largest size, 119,
    // and the cut falls at many different places, also between the halves of a pair.
    for (int size = 1; size < 120; ++size) {
        const std::string line = decoded(event(KORVCMD, "b\"b", std::string(80, '"')), kUserLogCsv, size);
        EXPECT_EQ(std::ranges::count(line, '"') % 2, 0) << line;
    }
}

TEST(UserLog, IsListedAndExportedNewestFirstWithWholeLines)
{
    const Board board;
    const std::string longest(80, 'x');
    seed({{3, 3, 1}, {}, {event(UserAdd, "bob"), event(KORVCMD, "a\"b\x01", longest), event(CFG_CHG, "amy")}});

    EXPECT_THAT(
        runCommand("ul", AccessLevel::readOnly).output,
        testing::MatchesRegex("  1\\) .*amy \\(SSH\\) Added: 'bob'\n  2\\) .*<CFG_CHG>.*\n  3\\) .*<KORVCMD>.*\n"));

    // The added user's line names amy, who is in the next older record; decoded alone, such a
    // record gives *unknown*. An event without a description has five fields instead of six.
    const std::string lines = R"csv("2024/03/09","07:05:01","<UserAdd>","amy","(SSH)","Added: 'bob'"
"2024/03/09","07:05:01","<CFG_CHG>","amy","(SSH)"
"2024/03/09","07:05:01","<KORVCMD>","a""b?","(SSH)","- )csv" +
                              longest + "\"\n";
    EXPECT_EQ(runCommand("ul /C", AccessLevel::readOnly), (Reply{"Wrote User log to '/ram/UserLog.csv'\n", 0}));
    EXPECT_EQ(fileContent("/ram/UserLog.csv"), "Date,Time,Event,UserID,ChannelID,Description\n" + lines);
    EXPECT_EQ(runCommand("ul /c -", AccessLevel::readOnly).output, lines + "Wrote User log to '-'\n");
}

TEST(UserLog, ANameOrTextCannotControlTheTerminalThatListsIt)
{
    const Board board;
    // The escape sequence at the start of the line is the decoder's own and stays; control bytes
    // from the record, 0x9b included, each become one question mark.
    seed({{3, 1, 0}, {}, {event(KORVCMD, "\x1b[2Jeve", "\x1b[31mred\r\nline\t2\x9b")}});
    EXPECT_EQ(runCommand("ul", AccessLevel::readOnly).output,
              "  1) \x1b[K24/03/09 07:05:01 <KORVCMD> ?[2Jeve (SSH) - ?[31mred??line?2?\n");
}

TEST(UserLog, OnlyReadWriteExportsBeyondTheRamDiskAndAFailedWriteShows)
{
    const Board board;
    seed({{3, 1, 0}, {}, {event(VRLGIN, "bob")}});
    putFile("/tffs0/Q935SHAD", "passwords");
    putFile("/ram/pkey_db/default_rsa", "key");

    for (const std::string path : {"/tffs0/Q935SHAD", "/ram/../tffs0/Q935SHAD", "/ram/pkey_db/default_rsa", "Q935SHAD"})
        EXPECT_EQ(runCommand("ul /c " + path, AccessLevel::maintenance).value, 20) << path;
    // The contents are compared too, since a refused export must not have truncated its target.
    EXPECT_EQ(fileContent("/tffs0/Q935SHAD"), "passwords");
    EXPECT_EQ(fileContent("/ram/pkey_db/default_rsa"), "key");

    EXPECT_EQ(runCommand("ul /c /user/log.csv").value, 0);
    host::overrideSetting("user.capacity", "10");
    EXPECT_EQ(runCommand("ul /c /user/other.csv").value, 24);
}

TEST(UserLog, AMissingOrDamagedRingShowsNothing)
{
    // The header speaks of four slots but the table holds three, so the ring counts as damaged.
    seed({{4, 4, 0}, {}, {}});
    EXPECT_EQ(runCommand("ul /p").output, "There are no records in the User Log\n");
    EXPECT_EQ(runCommand("ul x").value, 1);
    EXPECT_EQ(runCommand("ul /x").value, 24);

    // Loading a fresh configuration drops the table that was seeded above.
    loadConfiguration();
    EXPECT_EQ(runCommand("ul /p"), (Reply{"ERROR: Could not find table 'VRUSREVT' \n", 0}));
    EXPECT_THAT(runCommand("ul").output, HasSubstr("Could not find the User Log Table: 'VRUSREVT'"));
}

} // namespace
} // namespace korva::test
