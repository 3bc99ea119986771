#include "foundation/config/partitions.h"
#include "os/tty.h"
#include "shell/arguments.h"
#include "shell/parser.h"
#include "tests/shell/script.h"
#include "tests/support/board.h"
#include "tests/support/console.h"

namespace korva::test {
namespace {

constexpr const char* kDenied = "Insufficient access rights to this command. Access Denied!\n";

TEST(Parser, FindsWholeWordsInEitherCaseBetweenAnyBlanks)
{
    loadConfiguration();
    expectDialogue(AccessLevel::maintenance,
                   {
                       {" \t\x01", "", kNoValue},
                       {"hel", "Command 'hel' not found.\n", kNoValue},
                       {"ac;ac", "Command 'ac;ac' not found.\n", kNoValue},
                       {"\x01 AC\t", "Access level is Maintenance.\n\n", 1},
                       {"HELP \v\f  Ac ", "ac       Display your access level     \nUsage:   ac                  \n"},
                       {"ac x", "Command Error!\nUsage: ac\n", 24},
                   });
}

TEST(Parser, ShowsEachKindOfStatus)
{
    const CommandEntry row = {"x", nullptr, Requirement::anyone, "", "x y"};
    const struct {
        CommandStatus status;
        const char* shown;
        int result;
    } cases[] = {
        {0, "value = 0\n", 0},
        {1, "Usage: x y\nvalue = 0\n", 0},
        {6, "value = 6\n", 6},
        {0x10C, "Suspend all processes first!\nUsage: x y\nvalue = 12\n", 0x10C},
        {0x119, "Missing File Name\nUsage: x y\nvalue = 25\n", 0x119},
        {0x11A, "Command Error!\nUsage: x y\nvalue = 26\n", 0x11A},
        {513, "value = 1\n", 1},
        {-1, "value = 255\n", 255},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reportStatus(row, c.status), c.result);
        EXPECT_EQ(takeConsoleOutput(), c.shown);
    }
}

TEST(Parser, ReadsIntegersInThreeBases)
{
    std::int32_t value = 0;
    for (const auto& [text, expected] : {std::pair{"0x1F", 31}, {"-5", -5}, {"017", 15}, {"12abc", 12}}) {
        EXPECT_EQ(strToInt32(text, &value, nullptr), kSuccess);
        EXPECT_EQ(value, expected);
    }
    EXPECT_EQ(strToInt32("abc", &value, "boot"), kCommandError);
    EXPECT_EQ(takeConsoleOutput(), "boot: 'abc' is not a valid integer value.\n");
}

/// The lowest level that may run a command.
AccessLevel levelFor(const std::string& name)
{
    const auto among = [&](std::string_view list) { return list.find(" " + name + " ") != std::string_view::npos; };
    if (among(" ac arp baud cn cs dir el exit ft he help i ifinf img netstat pr qp qr qs qx route sa si sip smap ul "
              "ver w "))
        return AccessLevel::readOnly;
    if (among(" al bbaud boot cc cf cg ch cip commit d dc dl ep f fs md5 pcl ping revert rz sc sfd sp "))
        return AccessLevel::maintenance;
    return AccessLevel::readWrite;
}

TEST(CommandTable, EveryRowIsOfferedAndRunsFromItsLevelUp)
{
    const Board board;
    loadConfiguration();
    for (const AccessLevel level : {AccessLevel::readOnly, AccessLevel::maintenance, AccessLevel::readWrite}) {
        ShellSession session(level);
        const std::string listing = session.run("help").output;
        for (const CommandEntry& row : korvaCmdList) {
            const std::string name = row.name;
            SCOPED_TRACE(name + " at " + J685_Access[number(level)]);
            const bool allowed = level >= levelFor(name);

            // No command does harm with so many arguments.
            const Reply reply = session.run(name + " ? ? ? ? ? ? ? ? ? ? ? ?");
            EXPECT_NE(reply.value, kNoValue);
            EXPECT_EQ(reply == (Reply{kDenied, 1}), !allowed) << reply;
            EXPECT_EQ(session.run("help " + name).output == kDenied, !allowed);
            EXPECT_EQ(testing::Value(listing, ContainsRegex("(\n|   )" + name + " +[A-Z]")), allowed);
        }
    }
}

TEST(Help, ListsTwoCommandsALineAndNamesALowLevel)
{
    loadConfiguration();
    const std::string heading = "To see an explanation of a command type:\n\tHELP command_name\ti.e. help help\n\n";
    expectDialogue({
        {"he", StartsWith(heading + "Available commands are:\n\n"
                                    "ac      Display your access level       al      Set auto-logout timeout      \n")},
        {"help nothing", "Command not found!\n"},
    });
    expectDialogue(AccessLevel::readOnly, {{"help", StartsWith(heading + "Your access level is:Read Only\n\n")}});
}

TEST(Help, HidesPasswdOnAStandbyController)
{
    loadConfiguration();
    expectDialogue({{"help passwd", HasSubstr("Modify user password")}});
    systemState() |= kStateStandby;
    expectDialogue({{"help passwd", "Command not found!\n"}, {"help", Not(HasSubstr("Modify user password"))}});
}

TEST(Question, TakesOneLineAndOnlyAnEmptyOneOrTheLetterMeansYes)
{
    Peer peer = Peer::remote();
    os::ioctl(peer.fd(), os::kFioSetOptions, os::kOptTerminal);
    os::ioTaskStdSet(os::taskIdSelf(), os::kStdIn, peer.fd());

    // The line feed of a CR LF must not answer the next question.
    peer.type("n\r\nx y\r\n\r\nY\ryes\r\x04");
    for (const int expected : {0, 0, 1, 1, 1, 0}) {
        EXPECT_EQ(korva_ask("Sure?", 'y', "Stopped\n"), expected);
        EXPECT_EQ(takeConsoleOutput(), expected ? "Sure?[y]" : "Sure?[y]Stopped\n");
    }
    peer.hangUp();
    EXPECT_EQ(korva_ask("Sure?", 'y', nullptr), 0);
}

} // namespace
} // namespace korva::test
