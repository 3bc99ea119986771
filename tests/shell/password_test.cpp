#include "foundation/config/partitions.h"
#include "foundation/executive/events.h"
#include "monitor/security/passwords.h"
#include "monitor/security/user_management.h"
#include "shell/commands/password_rules.h"
#include "tests/support/board.h"
#include "tests/support/console.h"
#include "tests/support/process.h"
#include "tests/support/shell.h"
#include "tests/support/user_events.h"
#include "tests/support/users.h"

#include <gmock/gmock.h>

namespace korva::test {
namespace {

using testing::HasSubstr;

std::string complexity(int level)
{
    return "table Q935_OPT size=50\nfield code i16\nfield value u32\nrecord 5 1\nrecord 6 " + std::to_string(level);
}

/// Answers each prompt as it comes.
Reply passwd(const std::vector<std::string>& answers)
{
    ShellSession session;
    session.start("passwd operator");
    std::string dialogue;
    for (const std::string& answer : answers) {
        dialogue += session.terminal().expect("ew password: ");
        session.terminal().type(answer);
    }
    const Reply reply = session.finish();
    return {dialogue + reply.output, reply.value};
}

class Passwd : public testing::Test {
protected:
    Passwd()
    {
        loadConfiguration(complexity(0), {userTable({"operator"})});
        J685_Create_Password_Table();
    }

private:
    Board board_;
};

TEST(PasswordRules, EachLevelAsksForMore)
{
    const std::tuple<int, std::string, const char*> cases[] = {
        {0, "operat", ""},
        {0, "short", "between 6 and 128"},
        {0, std::string(129, 'x'), "between 6 and 128"},
        {1, "op ZZZ", ""},
        {1, "abcDEF", "at least one of these categories"},
        {1, "X1-tor", "3 or more consecutive"},
        {2, "xyZ-1 OP", ""},
        {2, "xyZ-123", "between 8 and 128"},
        {2, "xyzXYZ12", "one or more of these categories"},
        {7, "xyZ-1 op", "2 or more consecutive"},
    };
    for (const auto& [level, password, complaint] : cases) {
        loadConfiguration(complexity(level));
        takeConsoleOutput();
        EXPECT_EQ(password_criteria(password.c_str(), "operator"), *complaint ? -1 : 0) << password;
        EXPECT_THAT(takeConsoleOutput(), HasSubstr(complaint));
    }
}

TEST(PasswordRules, WithoutTheOptionTheStrictestLevelHolds)
{
    loadConfiguration(complexity(1));
    EXPECT_EQ(runCommand("pcl"), (Reply{"Complexity Level: Medium - same as v150\n", 0}));
    loadConfiguration();
    EXPECT_EQ(runCommand("pcl").output,
              "Complexity Level: Defaulted to High - IEEE 1686-2013 and NERC CIP v5 compliance.\n");
}

TEST_F(Passwd, TakesAnEditedPasswordWithoutShowingIt)
{
    const Reply reply = passwd({"\bZebrx\ba99\r\n", "Zebra99\r"});
    EXPECT_EQ(reply.value, 0);
    EXPECT_THAT(reply.output, HasSubstr("Password update successful\n"));
    EXPECT_THAT(reply.output, testing::Not(HasSubstr("Zebr")));
    EXPECT_EQ(J685_Password_Verify("operator", "Zebra99"), kPasswordMatches);
    EXPECT_THAT(takeUserEvents(), testing::ElementsAre(testing::MatchesRegex("4 tester [A-Z0-9]* operator")));

    const std::string longest(128, 'p');
    EXPECT_EQ(passwd({longest + "q", longest + "\r"}).value, 0);
    EXPECT_EQ(J685_Password_Verify("operator", longest.c_str()), kPasswordMatches);
}

TEST_F(Passwd, GivesUpAfterThreeFailures)
{
    const Reply reply = passwd({"\x01", "short\r", "Zebra99\r", "Zebra98\r"});
    EXPECT_EQ(reply.value, 0x14);
    EXPECT_THAT(reply.output,
                testing::ContainsRegex("Invalid character entered.*Try Again.*Password length.*Try Again.*"
                                       "do not match\n\nERROR: Too many failures"));
    EXPECT_EQ(J685_Password_Verify("operator", "pivrodax"), kPasswordMatches);

    host::overrideSetting("tffs0.capacity", "1");
    EXPECT_EQ(passwd({"Zebra99\r", "Zebra99\r"}).value, 0x15);
}

TEST_F(Passwd, RefusesWhatItCannotDo)
{
    const std::tuple<std::uint32_t, std::string, int> cases[] = {
        {0, "", 24},
        {kStateStandby, "operator", 1},
        {kStateServiceMode, "operator", 2},
        {kStateRedundant | kStateDisabled, "operator", 3},
        {0, std::string(23, 'x'), 0x0E},
        {0, std::string(22, 'x'), 0x0F},
        {0, "oper", 0x0F},
        {0, "/x", 1},
        {0, "/S", 0x1E},
        {kStateRedundant, "/s", 0x22},
    };
    for (const auto& [state, argument, value] : cases) {
        systemState() = state;
        EXPECT_EQ(runCommand("passwd " + argument).value, value) << argument;
    }
}

TEST_F(Passwd, SignalsTheSynchronisingProcess)
{
    bool signalled = false;
    startProcess("Q892", 200, [&] { signalled = wait_v(1, kAnyEvent, 60000, nullptr) == p2vStatus::ok; });
    systemState() = kStateRedundant;
    EXPECT_EQ(runCommand("passwd /s"), (Reply{"Password file sync initiated\n", 0}));
    EXPECT_TRUE(signalled);
}

} // namespace
} // namespace korva::test
