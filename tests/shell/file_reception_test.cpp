/*
 * Plays the sender of a ZMODEM transfer by hand against the rz command, and checks what rz
 * answers, how it ends and what it leaves behind. The test and the receiver take turns: a test
 * waits for the receiver's frame with expect before it types the next one, so that no step depends
 * on timing alone. The outcome is then read from the value and output that finish returns, from
 * the files below /ram and from the log that el prints. The fixture supplies the board and the
 * configuration, and its helpers carry the steps that several tests share.
 */
#include "foundation/serial/sio.h"
#include "tests/support/board.h"
#include "tests/support/configuration.h"
#include "tests/support/kernel.h"
#include "tests/support/shell.h"
#include "tests/support/terminal.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

using namespace korva;
using namespace std::literals;
using ::testing::HasSubstr;

namespace {

// The frames that begin the transfer of a file "a".
constexpr auto kRequest = "**\x18"
                          "B00000000000000\r\x8a\x11"sv;
// The literal is split before "a" because a hex escape takes in every hex digit that follows, so
// "\x06a" would be read as one escape. The sv suffix keeps the embedded zero bytes; a view made
// from a plain char pointer would end at the first of them.
constexpr auto kOffer = "*\x18"
                        "A\x04\x00\x00\x00\x00\x89\x06"
                        "a\0\x18k\x71\x96\x11"sv;
// Announces data from offset 0, which answers kFromTheStart, but holds no file bytes itself.
// Whatever a test types next is taken as the contents of the file.
constexpr auto kData = "*\x18"
                       "A\x0a\x00\x00\x00\x00\x46\xae"sv;
constexpr auto kReady = "**\x18"
                        "B0100000007dab6\r\n\x11"sv;
constexpr auto kFromTheStart = "**\x18"
                               "B0900000000a87c\r\n\x11"sv;

// The byte is also the one that introduces ZMODEM escapes, as in the frames above; only a run of
// five of them cancels.
constexpr auto kCancel = "\x18\x18\x18\x18\x18"sv;

// The values that rz shows: the low byte of its own outcomes.
constexpr int kSwitchRefused = 8;
constexpr int kPortUnavailable = 9;
constexpr int kFailed = 10;
/// The byte "y", ended by ZCRCG: more follows without an acknowledgement.
constexpr auto kStreamedByte = "y\x18iON"sv;

// Counts overlapping matches too, since each search resumes one character after the last hit: "aa"
// is found twice in "aaa".
std::size_t occurrences(std::string_view text, std::string_view part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The board is a member, so it exists before the constructor's body loads the configuration, and
// it outlives the sessions that the test bodies declare.
struct FileReception : ::testing::Test {
    test::Board board;

    FileReception() { test::loadConfiguration(); }

    // Returns with rz still running and waiting for the bytes of the file. The caller has to
    // stream, cancel or fall silent, and then call finish.
    static void offerFile(test::ShellSession& session)
    {
        session.start("rz");
        session.terminal().expect(kReady);
        session.terminal().type(kOffer);
        session.terminal().expect(kFromTheStart);
        session.terminal().type(kData);
    }

    /// After the receiver has cancelled the transfer of "a".
    static void expectNotKept(test::ShellSession& session,
                              std::string_view said = "ERROR: The ZMODEM transfer failed; /ram/A was not kept.")
    {
        // The receiver's own cancel is ten bytes, twice the length of kCancel. The command is
        // finished here, so a caller passes a session whose rz is still running and can run
        // further commands on it afterwards.
        session.terminal().expect(std::string(10, '\x18'));
        const test::Reply reply = session.finish();
        EXPECT_THAT(reply.output, HasSubstr(said));
        EXPECT_EQ(reply.value, kFailed);
    }
};

TEST_F(FileReception, BadSwitchesStartNothing)
{
    test::ShellSession session;
    // These two lines end with values of their own, unlike the ones in the loop, which all end
    // with kSwitchRefused.
    EXPECT_EQ(session.run("rz /v3 /x").value, 1);
    EXPECT_EQ(session.run("rz /v1 /v1 /v1 /v1 /v1 /v1").value, 24);
    // A switch is its letter and its number, whole, and each is given once.
    for (const char* line : {"rz /m1999", "rz /c501", "rz /v", "rz /v1x", "rz /v1/m2000", "rz /m2000x", "rz /c50/w3",
                             "rz /t1x", "rz /w-1", "rz /v+1", "rz /v1 /v2", "rz /t1 /t2"}) {
        const test::Reply reply = session.run(line);
        EXPECT_THAT(reply.output, HasSubstr("ERROR: Invalid command\nrz: Download")) << line;
        EXPECT_EQ(reply.value, kSwitchRefused) << line;
    }
    // The switch is well formed, so the command gets as far as opening the port and fails there,
    // with 9 in place of 8.
    const test::Reply reply = session.run("rz /t99");
    EXPECT_THAT(reply.output, HasSubstr("RZ: dev /tyCo/99 open fails"));
    EXPECT_EQ(reply.value, kPortUnavailable);
}

TEST_F(FileReception, APortThatTheDriverHasOpenOrTheConsoleIsRefusedAndKeptWhileItReceives)
{
    const test::Peer farEnd(2);
    test::ShellSession session;
    const int held = sio_open("COM2", kSioReadWrite);
    ASSERT_GE(held, 0);
    for (const char* line : {"rz /t2", "rz /t0"}) {
        const test::Reply reply = session.run(line);
        EXPECT_THAT(reply.output, HasSubstr(" is in use by the menus or a session - nothing received\n")) << line;
        EXPECT_EQ(reply.value, kPortUnavailable) << line;
    }
    // The port has to be free again before the second half, or rz /t2 would be refused as it was
    // in the loop.
    ASSERT_EQ(sio_close(held), 0);

    session.start("rz /t2");
    // By the time this text appears rz has taken the port. Without the wait, the sio_open below
    // could get there first and succeed.
    session.terminal().expect("to cancel)\r\n");
    EXPECT_EQ(sio_open("COM2", kSioReadWrite), IO_ERR_INUSE);
    EXPECT_EQ(session.finish().value, 0);
    // Opening the port again shows that rz gave it back when it ended.
    const int reopened = sio_open("COM2", kSioReadWrite);
    EXPECT_GE(reopened, 0);
    sio_close(reopened);
}

TEST_F(FileReception, CtrlCAtTheSessionEndsTheWaitForASenderOnAnotherPort)
{
    const test::Peer farEnd(2);
    test::ShellSession session;
    const auto ticks = test::ticksTakenBy([&] {
        session.start("rz /t2");
        session.terminal().expect("to cancel)\r\n");
        session.terminal().typeAfter(500, "\x03");
        EXPECT_EQ(session.finish().value, 0);
    });
    // The limit is far below the 20'100 or so ticks that the next test measures for a wait nobody
    // answers, so the key must have ended this one.
    EXPECT_LT(ticks, 1'000);
    EXPECT_EQ(session.run("ac").value, 2);
}

TEST_F(FileReception, NobodySendsAndThePromptReturnsAfterTwentySeconds)
{
    test::ShellSession session;
    // Accepts 20'000 to 20'200 ticks, that is twenty seconds at 1'000 ticks a second, plus a
    // little for the command itself.
    EXPECT_NEAR(test::ticksTakenBy([&] { session.run("rz /m2000 /c5"); }), 20'100, 100);
    EXPECT_EQ(session.run("ac").value, 2);
}

/// Its request may come in just behind the "rz" that it typed, or while a typed rz pauses before it listens.
TEST_F(FileReception, ASenderThatAskedBeforeTheFirstZrinitIsAnsweredOnce)
{
    const std::function<void(test::ShellSession&)> openings[] = {
        [](test::ShellSession& session) {
            session.start("rz");
            session.terminal().expect(kReady);
            session.terminal().type(kRequest);
        },
        [](test::ShellSession& session) {
            // With /v1 the request is typed after the opening text but before kReady has been
            // seen, so it arrives during the pause. In the first opening it arrives only after
            // kReady.
            session.start("rz /v1");
            session.terminal().expect("to cancel)\r\n");
            session.terminal().typeAfter(50, kRequest);
            session.terminal().expect(kReady);
        },
    };
    for (const auto& opening : openings) {
        test::ShellSession session;
        opening(session);
        session.terminal().type(kOffer);
        // expect returns everything it read up to and including the match. Equality therefore
        // shows that no second kReady came in between as another answer to the request.
        EXPECT_EQ(session.terminal().expect(kFromTheStart), kFromTheStart);
        session.terminal().type(kCancel);
        EXPECT_EQ(session.finish().value, kFailed);
    }
}

TEST_F(FileReception, AfterAnyRzCtrlCStopsACommandAndKeysHoldAutoLogoutOff)
{
    // One rz is stopped by Ctrl-C before any sender appears, the other in the middle of a file, so
    // both ways out must leave the session's key handling as it was.
    const std::function<void(test::ShellSession&)> transfers[] = {
        [](test::ShellSession& session) { EXPECT_EQ(session.run("rz /v1", "\x03").value, 0); },
        [](test::ShellSession& session) {
            offerFile(session);
            session.terminal().type(kCancel);
            EXPECT_EQ(session.finish().value, kFailed);
        },
    };
    for (const auto& transfer : transfers) {
        test::ShellSession session;
        transfer(session);
        session.run("al 1");
        // Nine rounds let 90'000 ticks pass in all, but a command is typed after every 10'000, so
        // the session is never idle for longer than that.
        for (int round = 0; round < 9; ++round) {
            os::taskDelay(10'000);
            session.run("ac");
        }
        ASSERT_FALSE(session.ended()) << "logged out while in use";

        session.start("d 50f00000 50f80000");
        // Seeing this row proves that the dump is running before Ctrl-C is typed. The range spans
        // 0x80000 bytes and would fill thousands of rows, so fewer than 100 line ends mean that
        // the key stopped it.
        session.terminal().expect("50F00020 ");
        session.terminal().type("\x03");
        EXPECT_LT(std::ranges::count(session.finish().output, '\n'), 100);
    }
}

TEST_F(FileReception, EachStreamedSubpacketIsFollowedByAnXon)
{
    test::ShellSession session;
    offerFile(session);
    // The same bytes can be sent each time, because a subpacket carries no offset and its checksum
    // covers only itself. The comparison also shows that nothing but the XON comes back.
    for (int subpacket = 0; subpacket < 3; ++subpacket) {
        session.terminal().type(kStreamedByte);
        EXPECT_EQ(session.terminal().expect("\x11", 10), "\x11") << subpacket;
    }
    session.terminal().type(kCancel);
    EXPECT_EQ(session.finish().value, kFailed);
}

/// The ten names that a part may take are there already: the user's files stay, and the log names the file.
TEST_F(FileReception, AFileWithoutAFreeNameForItsPartIsRefusedAndLogged)
{
    test::putFile("/ram/A.PART", "someone's own");
    for (int other = 1; other <= 9; ++other)
        test::putFile("/ram/A." + std::to_string(other) + ".PART", "someone's own");
    const auto before = test::filesBelow("/ram");
    test::ShellSession session;
    session.start("rz");
    session.terminal().expect(kReady);
    // offerFile cannot be used here: the refusal comes in reply to the offer, so kFromTheStart
    // would never arrive.
    session.terminal().type(kOffer);
    expectNotKept(session);
    EXPECT_EQ(test::filesBelow("/ram"), before);
    EXPECT_THAT(session.run("el").output, HasSubstr("ZModem: No name is free for a part of /ram/A"));
}

TEST_F(FileReception, ATransferThatBreaksOffIsCancelledAndLogged)
{
    // In turn: a cancel after two bytes, silence after two bytes, and 1026 bytes without an end
    // mark, more than the 1024 that a ZMODEM subpacket may hold.
    const std::pair<std::string, const char*> endings[] = {
        {"hi\x18\x18\x18\x18\x18", "ZModem: Sender Cancelled"},
        {"hi", "ZModem: Read TIMEOUT"},
        {std::string(1026, 'x'), "ZModem: Data packet too long"},
    };
    for (const auto& [ending, logged] : endings) {
        // An earlier file of the name stays as it was, as does a file named as the part would be, and the part that
        // came is not kept under any name.
        test::putFile("/ram/A", "earlier");
        test::putFile("/ram/A.PART", "someone's own");
        // Taken after both files are in place, so that equality later rules out a leftover part as
        // well as a changed file.
        const auto before = test::filesBelow("/ram");
        test::ShellSession session;
        offerFile(session);
        session.terminal().type(ending);
        expectNotKept(session, "ERROR: The ZMODEM transfer failed; the received /ram/A was not kept, and the earlier "
                               "/ram/A is as it was.");
        EXPECT_EQ(test::filesBelow("/ram"), before);
        EXPECT_EQ(test::fileContent("/ram/A"), "earlier");
        EXPECT_EQ(test::fileContent("/ram/A.PART"), "someone's own");
        const std::string log = session.run("el").output;
        EXPECT_THAT(log, HasSubstr(logged));
        EXPECT_THAT(log, HasSubstr("ZModem: Download failed"));
        // The limit is one and not exactly one, because only the first ending logs a sender's
        // cancel.
        for (const char* once : {"ZModem: Download failed", "ZModem: Sender Cancelled"})
            EXPECT_LE(occurrences(log, once), 1) << once;
        // The board and its log are shared by the rounds. Left in place, the "Download failed" of
        // this round would be counted again in the next.
        session.run("el /r");
    }
}

/// A sender that never offers a file, or cancels before it does, fails the transfer, and the log says which.
TEST_F(FileReception, ATransferThatNeverBeginsIsLoggedWithItsCause)
{
    const std::pair<std::string, const char*> openings[] = {
        {"", "ZModem: No sender answered 3 offers"},
        {std::string(kCancel), "ZModem: Sender Cancelled"},
    };
    // The log is not cleared between these rounds. That does no harm, as the two texts differ and
    // the first cannot stand in for the second.
    for (const auto& [opening, logged] : openings) {
        test::ShellSession session;
        session.start("rz");
        session.terminal().expect(kReady);
        session.terminal().type(opening);
        EXPECT_EQ(session.finish().value, kFailed) << logged;
        EXPECT_THAT(session.run("el").output, HasSubstr(logged));
    }
}

} // namespace
