// The SSH server's lock-out, with the values that it uses when the menus publish none: 3 failures, 3 minutes. It
// keeps the failures of 4,096 names at most.
#include "platform/host/network/login_lockout.h"

#include "os/kernel.h"
#include "platform/host/kernel/scheduler.h"
#include "tests/support/console.h"
#include "tests/support/kernel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace host {
namespace {

using namespace std::chrono_literals;

constexpr int kKeptNames = 4096;
constexpr int kTicksAMinute = 60'000;

LoginCheck wrong()
{
    return LoginCheck::refused;
}

LoginCheck right()
{
    return LoginCheck::accepted;
}

LoginCheck unjudged()
{
    return LoginCheck::unjudged;
}

void delayUntil(std::chrono::microseconds moment)
{
    os::taskDelay(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(moment - uptime()).count()));
}

void failEach(const std::string& prefix, int names)
{
    for (int name = 0; name < names; ++name)
        ASSERT_FALSE(tryLogin(prefix + std::to_string(name), wrong));
}

TEST(SshLockOut, ALockedNameIsNotForgottenForAFloodOfOtherNames)
{
    for (int failure = 0; failure < 3; ++failure)
        ASSERT_FALSE(tryLogin("admin", wrong));
    failEach("guess", 1000);
    EXPECT_FALSE(tryLogin("admin", right));
    EXPECT_TRUE(tryLogin("someone", right));
}

TEST(SshLockOut, OtherNamesFailingNeverMakeItForgetANamesFailures)
{
    for (int round = 0; round < 2; ++round) {
        ASSERT_FALSE(tryLogin("admin", wrong));
        failEach("round" + std::to_string(round) + "-", kKeptNames / 2 - 10);
    }
    ASSERT_FALSE(tryLogin("admin", wrong));
    EXPECT_FALSE(tryLogin("admin", right));
}

TEST(SshLockOut, WhileItsTableIsFullANewNamesRefusalWaitsUntilTheOldestFailuresAreADurationOld)
{
    failEach("early", kKeptNames);
    os::taskDelay(kTicksAMinute);

    const auto before = uptime();
    EXPECT_FALSE(tryLogin("late", wrong));
    EXPECT_GT(uptime() - before, 2min - 1s);
    EXPECT_LT(uptime() - before, 2min + 1s);
    // Those that it kept meanwhile are as they were, and a name it knows is answered at once.
    EXPECT_FALSE(tryLogin("late", wrong));
    EXPECT_LT(uptime() - before, 2min + 1s);
    EXPECT_TRUE(tryLogin("early0", right));
}

TEST(SshLockOut, FailuresThatWaitedForRoomLockANameForADurationFromWhenTheyFailed)
{
    failEach("early", kKeptNames);
    os::taskDelay(kTicksAMinute);
    // Three clients at once, each with one wrong password for a name that the table lacks.
    int counted = 0;
    for (int client = 0; client < 3; ++client)
        spawn("tClient" + std::to_string(client), korva::test::kTestPriority - 1, [&] {
            EXPECT_FALSE(tryLogin("admin", wrong));
            ++counted;
        });
    const auto failed = uptime();
    ASSERT_TRUE(korva::test::eventually([&] { return counted == 3; }, 4 * kTicksAMinute));
    ASSERT_GT(uptime() - failed, 1min);

    delayUntil(failed + 3min - 1s);
    EXPECT_FALSE(tryLogin("admin", right));
    os::taskDelay(2000);
    EXPECT_TRUE(tryLogin("admin", right));
}

TEST(SshLockOut, ANamesFailuresAreForgottenOnceTheLastIsADurationOld)
{
    for (const auto& [pause, locked] :
         {std::pair{2 * kTicksAMinute, true}, std::pair{3 * kTicksAMinute + 1000, false}}) {
        const std::string name = "after" + std::to_string(pause);
        ASSERT_FALSE(tryLogin(name, wrong));
        ASSERT_FALSE(tryLogin(name, wrong));
        os::taskDelay(pause);
        ASSERT_FALSE(tryLogin(name, wrong));
        EXPECT_EQ(tryLogin(name, right), !locked) << "after " << pause << " ticks";
    }
}

TEST(SshLockOut, ACheckThatJudgedNothingRefusesButNeitherCountsNorDatesNorWaitsForRoom)
{
    ASSERT_FALSE(tryLogin("admin", wrong));
    ASSERT_FALSE(tryLogin("admin", wrong));
    os::taskDelay(2 * kTicksAMinute);
    for (int check = 0; check < 5; ++check)
        EXPECT_FALSE(tryLogin("admin", unjudged));
    // The two failures are a duration old, as though nothing had come since.
    os::taskDelay(kTicksAMinute + 1000);
    ASSERT_FALSE(tryLogin("admin", wrong));
    EXPECT_TRUE(tryLogin("admin", right));

    failEach("early", kKeptNames);
    const auto before = uptime();
    EXPECT_FALSE(tryLogin("late", unjudged));
    EXPECT_FALSE(tryLogin("early0", unjudged));
    EXPECT_LT(uptime() - before, 1s);
}

} // namespace
} // namespace host
