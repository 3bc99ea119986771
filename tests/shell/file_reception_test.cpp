#include "os/tty.h"
#include "tests/support/board.h"
#include "tests/support/configuration.h"
#include "tests/support/kernel.h"
#include "tests/support/shell.h"

#include <gmock/gmock.h>

using namespace korva;
using namespace std::literals;
using ::testing::HasSubstr;

namespace {

// The frames that begin the transfer of a file "a".
constexpr auto kOffer = "*\x18"
                        "A\x04\x00\x00\x00\x00\x89\x06"
                        "a\0\x18k\x71\x96\x11"sv;
constexpr auto kData = "*\x18"
                       "A\x0a\x00\x00\x00\x00\x46\xae"sv;
constexpr auto kReady = "**\x18"
                        "B0100000007dab6\r\n\x11"sv;
constexpr auto kFromTheStart = "**\x18"
                               "B0900000000a87c\r\n\x11"sv;

struct FileReception : ::testing::Test {
    test::Board board;

    FileReception() { test::loadConfiguration(); }

    static void offerFile(test::ShellSession& session)
    {
        session.start("rz");
        session.terminal().expect(kReady);
        session.terminal().type(kOffer);
        session.terminal().expect(kFromTheStart);
        session.terminal().type(kData);
    }
};

TEST_F(FileReception, BadSwitchesStartNothing)
{
    test::ShellSession session;
    EXPECT_EQ(session.run("rz /v3 /x").value, 1);
    EXPECT_EQ(session.run("rz /v1 /v1 /v1 /v1 /v1 /v1").value, 24);
    for (const char* line : {"rz /m1999", "rz /c501", "rz /v"})
        EXPECT_THAT(session.run(line).output, HasSubstr("ERROR: Invalid command\nrz: Download")) << line;
    EXPECT_THAT(session.run("rz /t99").output, HasSubstr("RZ: dev /tyCo/99 open fails"));
}

TEST_F(FileReception, NobodySendsAndThePromptReturnsAfterTwentySeconds)
{
    test::ShellSession session;
    EXPECT_NEAR(test::ticksTakenBy([&] { session.run("rz /m2000 /c5"); }), 20'100, 100);
    // The console keeps the options it had, but for the monitor trap (0x10) and the control keys (0x20).
    constexpr int kMonitorTrapAndControlKeys = 0x30;
    EXPECT_EQ(os::ioctl(session.terminal().fd(), os::kFioGetOptions),
              os::kOptTerminal & ~os::kOptEcho & ~kMonitorTrapAndControlKeys);
    EXPECT_EQ(session.run("ac").value, 2);
}

TEST_F(FileReception, ATransferThatBreaksOffIsCancelledAndLogged)
{
    const std::pair<std::string, const char*> endings[] = {
        {"hi\x18\x18\x18\x18\x18", "ZModem: Sender Cancelled"},
        {"hi", "ZModem: Read TIMEOUT"},
        {std::string(1026, 'x'), "ZModem: Data packet too long"},
    };
    for (const auto& [ending, logged] : endings) {
        test::ShellSession session;
        offerFile(session);
        session.terminal().type(ending);
        session.terminal().expect(std::string(10, '\x18'));
        EXPECT_EQ(session.finish().value, 0);
        // The sender started it, and whoever goes on working at the console keeps the control keys.
        EXPECT_EQ(os::ioctl(session.terminal().fd(), os::kFioGetOptions), os::kOptTerminal & ~os::kOptEcho & ~0x10);
        const std::string log = session.run("el").output;
        EXPECT_THAT(log, HasSubstr(logged));
        EXPECT_THAT(log, HasSubstr("ZModem: Download failed"));
    }
}

} // namespace
