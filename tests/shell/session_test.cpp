#include "foundation/serial/sio.h"
#include "os/network.h"
#include "tests/shell/script.h"
#include "tests/support/kernel.h"

namespace korva {

// Routines for the C interpreter to call.

int probeAnswer;

int probeLongWork(int polled, int blocked)
{
    std::optional<CtrlCPolled> polling;
    std::optional<CtrlCBlocked> blocking;
    const AutoLogoutSuspended unhurried;
    ctrlCFlags().shellHookFunc_AllowCtrlC = true;
    if (polled)
        polling.emplace();
    if (blocked)
        blocking.emplace();
    os::taskDelay(1000);
    return probeAnswer = ctrlCPressed() ? 2 : 1;
}

/// Prints until Ctrl-C, and then its reply to it, as a diagnostic that sums up what it did.
int probeCtrlCReply()
{
    const CtrlCPolled polled;
    while (!ctrlCPressed())
        os::printf("busy busy busy busy busy busy busy busy busy busy busy busy busy busy busy busy\n");
    os::printf("stopped by Ctrl-C\n");
    os::taskDelay(100);
    return 3;
}

int probeArguments(int number, const char* text, char character)
{
    return os::printf("%d|%s|%c|%s@%s\n", number, text, character, korvaUserName(), korvaChannelName());
}

} // namespace korva

namespace korva::test {
namespace {

constexpr int kMinute = 60'000;

class Sessions : public testing::Test {
protected:
    Sessions()
    {
        loadConfiguration();
        startShell();
    }

    static void enterCInterpreter(ShellSession& session)
    {
        session.run("eds");
        session.start("c");
        session.terminal().expect("-> ");
    }

    static bool lockIsFree()
    {
        if (korvaAcquireMonitorActiveSem(-1) != 0)
            return false;
        korvaReleaseMonitorActiveSem();
        return true;
    }
};

TEST_F(Sessions, CtrlCAbortsACommandAndForgetsWhatWasTypedAhead)
{
    ShellSession session;
    session.start("boot 5000");
    session.terminal().type("boot\r\x03");
    EXPECT_EQ(session.finish(), (Reply{"^C\n", kNoValue}));
    os::taskDelay(10'000);
    EXPECT_EQ(session.run("ac").value, 2);
}

TEST_F(Sessions, CtrlCThatAPollingCommandSeesDropsItsUnsentOutputButNotItsReply)
{
    // A serial session at 9600 baud, where what was printed waits for the line.
    ShellSession session(AccessLevel::readWrite, 1);
    enterCInterpreter(session);
    session.start("probeCtrlCReply");
    session.terminal().expect("busy\r\n");
    session.terminal().type("\x03");
    os::taskDelay(10);
    // Pressed again while the reply still waits for the line.
    session.terminal().type("\x03");
    const std::string rest = session.terminal().expect("-> ");
    EXPECT_NE(rest.find("stopped by Ctrl-C\r\nvalue = 3"), std::string::npos) << rest;
}

TEST_F(Sessions, CtrlCAtThePromptDropsTheLine)
{
    ShellSession session;
    session.terminal().type("exi\x03");
    session.terminal().expect("^C\r\nKORV>");
    EXPECT_EQ(session.run("t").output, "Command 't' not found.\n");
}

TEST_F(Sessions, GuardsTurnCtrlCIntoAFlagOrIntoNothing)
{
    ShellSession session;
    ShellSession other(AccessLevel::readWrite, SessionKind::ssh);
    enterCInterpreter(session);
    for (const auto& [call, answer] :
         {std::pair{"probeLongWork 1, 0", 2}, {"probeLongWork 0, 1", 1}, {"probeLongWork", 0}}) {
        probeAnswer = 0;
        session.start(call);
        other.run("ac");
        session.terminal().type("\x03");
        session.terminal().expect("-> ");
        EXPECT_EQ(probeAnswer, answer) << call;
    }
    os::taskDelay(6 * kMinute);
    EXPECT_TRUE(session.ended()) << "the abort left auto-logout off";
}

TEST_F(Sessions, EndingASessionWaitsForAStepThatMustComplete)
{
    ShellSession session;
    enterCInterpreter(session);
    session.start("probeLongWork 0, 1");
    AutoLogoutExpiration(session.id());
    EXPECT_TRUE(eventually([&] { return session.ended(); }));
    EXPECT_EQ(probeAnswer, 1);
}

TEST_F(Sessions, AutoLogoutEndsOnlyTheSessionThatWasIdle)
{
    os::ipcom_sysvar_set("ipssh.idle_timeout", "60", os::kSysvarOverwrite);
    ShellSession serial(AccessLevel::readWrite, SessionKind::serial);
    ShellSession console;
    ShellSession network(AccessLevel::readWrite, SessionKind::network);
    ShellSession ssh(AccessLevel::readWrite, SessionKind::ssh);

    os::taskDelay(kMinute - 1000);
    EXPECT_FALSE(network.ended());
    os::taskDelay(2000);
    EXPECT_TRUE(network.ended());

    serial.terminal().type("a");
    os::taskDelay(4 * kMinute);
    EXPECT_TRUE(console.ended());
    EXPECT_FALSE(serial.ended());
    os::taskDelay(kMinute + 1000);
    EXPECT_TRUE(serial.ended());
    EXPECT_FALSE(ssh.ended());
    EXPECT_FALSE(lockIsFree()) << "a session that never held the lock gave it back";
}

TEST_F(Sessions, AlSetsTheTimeUpToItsLimit)
{
    ShellSession session;
    expectDialogue(session, {
                                {"al", "Shell auto-logout timer set to 5 min.\n"},
                                {"al 0", "Shell auto-logout timer is disabled\n"},
                                {"al 32768", StartsWith("Valid auto-logout values are: 0 - 32767 minutes"), 2},
                                badNumber("al -1"),
                                badNumber("al x"),
                                {"al 32767", "Shell auto-logout timer set to 32767 min.\n"},
                            });
    os::taskDelay(32766 * kMinute);
    EXPECT_FALSE(session.ended());
    os::taskDelay(kMinute);
    EXPECT_TRUE(session.ended());
}

TEST_F(Sessions, ASecondSshLoginIsTurnedAwayAndAHangUpFreesTheLock)
{
    ShellSession first(AccessLevel::maintenance, SessionKind::ssh);
    Peer second = Peer::remote();
    os::ShellId shell{};
    ASSERT_EQ(os::shellGenericInit({{"ROLE", "2"}}, nullptr, second.fd(), &shell), os::kOk);
    os::shellWaitForEnd(shell);
    const std::string shown = second.take();
    EXPECT_THAT(shown, HasSubstr("UNAUTHORIZED ACCESS TO THIS DEVICE IS PROHIBITED"));
    EXPECT_THAT(shown, HasSubstr("KORV Shell is already active. Cannot start another instance."));
    EXPECT_THAT(shown, Not(HasSubstr("KORV>")));

    EXPECT_FALSE(lockIsFree());
    EXPECT_EQ(first.run("ac").value, 1);
    first.terminal().hangUp();
    EXPECT_TRUE(eventually([&] { return first.ended(); }));
    EXPECT_TRUE(lockIsFree());
}

TEST_F(Sessions, AHangUpEndsALongListingAtItsNextLine)
{
    ShellSession session;
    session.start("d 50010000 51000000");
    session.terminal().hangUp();
    EXPECT_TRUE(eventually([&] { return session.ended(); }, 20));
}

TEST_F(Sessions, TheChannelLeadsToItsPortOnEveryCard)
{
    fitExpansionCard();
    sio_init();
    ShellSession session(AccessLevel::readWrite, SessionKind::serial);
    const auto descriptorOf = [&](int channel) {
        korvaShellDataChnlIdAdd(session.id(), channel);
        return korvaGetFdFromShellData();
    };
    // As a worker of the session.
    os::ioTaskStdSet(os::taskIdSelf(), os::kStdIn, session.terminal().fd());

    EXPECT_EQ(descriptorOf(kConsoleChannel), os::consoleFd());
    for (const auto& [channel, port] : {std::pair{7, "COM7"}, {8, "COM8"}, {14, "COME"}, {15, "COMF"}, {35, "COMZ"}}) {
        const int opened = sio_open(port, kSioReadWrite);
        ASSERT_GT(opened, 0) << port;
        EXPECT_EQ(descriptorOf(channel), getSioFd(opened)) << port;
    }
}

TEST_F(Sessions, DeletingItsTaskEndsASession)
{
    const ShellSession session(AccessLevel::readOnly, SessionKind::ssh);
    os::taskDelete(os::shellTaskGet(session.id()));
    os::shellWaitForEnd(session.id());
    EXPECT_TRUE(lockIsFree());
}

TEST_F(Sessions, AnUnknownRoleIsReadOnly)
{
    ShellSession session(AccessLevel::readWrite, SessionKind::ssh);
    os::shellConfigValueSet(session.id(), "ROLE", "22");
    EXPECT_EQ(session.run("ac"), (Reply{"Access level is Read Only.\n\n", 0}));
}

TEST_F(Sessions, AfterSpOnlyNetworkSessionsCanExit)
{
    ShellSession console;
    ShellSession network(AccessLevel::readWrite, SessionKind::network);
    console.terminal().type("\x04");
    expectDialogue(console,
                   {
                       {"sp", ""},
                       {"exit", "Application which activated the shell has been suspended.\nShell cannot exit.\n"},
                       {"al 1", "WARNING: Shell cannot exit. Cannot set auto-logout.\n", 1},
                   });
    os::taskDelay(6 * kMinute);
    EXPECT_FALSE(console.ended() || network.ended());
    network.start("exit");
    EXPECT_TRUE(network.ended());
}

TEST_F(Sessions, SshSessionsAreRefusedTheCommandsOfASerialLine)
{
    ShellSession session(AccessLevel::readWrite, SessionKind::ssh);
    expectDialogue(session, {
                                {"al 1", "NOTICE: Cannot set auto-logout in SSH.\n"},
                                {"c", "NOTICE: Cannot use C in SSH shell.\n"},
                                {"d 50010000", "NOTICE: Cannot use D in SSH shell.\n"},
                                {"df /ram/x", "NOTICE: Cannot use DF in SSH shell.\n"},
                                {"f 50010000 50010004 0", "ERROR: Not a serial port (TTY)\n"},
                                {"pr on", "ERROR: Not a serial port (TTY), cannot run PR\n"},
                            });
}

TEST_F(Sessions, TheFirstKeyIsSwallowedOnItsOwnTerminalOnly)
{
    ShellSession other(AccessLevel::readWrite, SessionKind::ssh);
    Peer peer = Peer::remote();
    korvaShellStart_hookInstall(peer.fd());
    os::shellGenericInit({{"INTERPRETER", "KORVA"}}, kSerialShellName, peer.fd());
    peer.type("early\r");
    EXPECT_EQ(other.run("ac").value, 2);

    other.terminal().typeAfter(500, "\r");
    peer.typeAfter(2000, "xac\r");
    EXPECT_GE(ticksTakenBy([&] { EXPECT_EQ(korvaShellStart_hookRemove(1, peer.fd()), 0); }), 2000U);
    EXPECT_THAT(peer.expect("value = 0"), StartsWith("ac\r\nAccess level is Read Only"));
}

TEST_F(Sessions, ASessionEditsItsLineItselfWhenAnotherReaderHasMadeTheTerminalRaw)
{
    // As the menus do on the console's port.
    Peer peer = Peer::remote();
    korvaShellStart_hookInstall(peer.fd());
    os::shellGenericInit({{"INTERPRETER", "KORVA"}}, kSerialShellName, peer.fd());
    os::ioctl(peer.fd(), os::kFioSetOptions, os::kOptTandem);

    peer.typeAfter(500, "\r");
    EXPECT_EQ(korvaShellStart_hookRemove(1, peer.fd()), 0);
    peer.type("ax\x7f"
              "c\r");
    EXPECT_THAT(peer.expect("value = 0"), StartsWith("ax\b \bc\r\nAccess level is Read Only"));
}

TEST_F(Sessions, WaitingForTheFirstKeyEndsWithTheSession)
{
    ShellSession idle(AccessLevel::readWrite, SessionKind::serial);
    const int fd = idle.terminal().fd();
    korvaShellStart_hookInstall(fd);
    EXPECT_NEAR(ticksTakenBy([&] { EXPECT_EQ(korvaShellStart_hookRemove(1, fd), -1); }), 5 * kMinute, 200);
}

TEST_F(Sessions, TheDebugWindowAdmitsMaintenanceToTheCInterpreterUntilItCloses)
{
    ShellSession admin;
    ShellSession user(AccessLevel::maintenance, SessionKind::serial);
    expectDialogue(admin,
                   {
                       {"c", "Debug Shell is not enabled - See the 'eds' command\n"},
                       {"eds 59", StartsWith("ERROR: Invalid duration:59. Valid duration are between 60 - 600"), 24},
                       {"eds x", StartsWith("ERROR: Invalid duration specified:'x'\n"), 24},
                       {"eds 60", "Access to Debug Shell is enabled for the next 60 sec(s).\n"},
                   });
    user.start("c");
    user.terminal().expect("-> ");
    user.run("korva");
    os::taskDelay(kMinute);
    EXPECT_THAT(user.run("c").output, HasSubstr("Access Denied!"));
}

TEST_F(Sessions, TheLocalAuthenticationWindowHasATimerOfItsOwn)
{
    ShellSession session;
    expectDialogue(session, {
                                {"ela 120s", "Local authentication fall back enabled for the next 120 sec(s).\n"},
                                malformed("ela 601"),
                                {"eds /C", "Debug Shell access is now disabled.\n"},
                                {"ela", "Local authentication fall back enabled for 120 seconds\n"},
                            });
    os::taskDelay(2 * kMinute);
    expectDialogue(session, {{"ela", "Local authentication fall back is disabled. \n"}});
}

TEST_F(Sessions, TheCInterpreterCallsRoutinesAndSetsVariablesByName)
{
    ShellSession session;
    enterCInterpreter(session);
    for (const auto& [line, shown] : {
             std::pair{R"(probeArguments(-0x10, "a, \"b\"", 'c'))", "-16|a, \"b\"|c|tester@TEST\r\n"},
             {"probeAnswer = 017", "value = 15 = 0xf"},
             {"probeAnswer", "value = 15 = 0xf"},
             {"noSuchThing 1", "undefined symbol: noSuchThing"},
             {"probeArguments 1, \"open", "syntax error"},
             {"probeLongWork(1", "syntax error"},
             {"J685_Dump 1", "cannot be called from here"},
         }) {
        session.start(line);
        EXPECT_THAT(session.terminal().expect("-> "), StartsWith(shown));
    }
}

TEST_F(Sessions, ThePerformanceMonitorReportsUntilItsSessionEnds)
{
    ShellSession session;
    expectDialogue(session, {malformed("pr maybe"), {"pr On", ""}});
    session.terminal().expect("AutologoutTask", 11'000);
    session.start("exit");
    EXPECT_EQ(os::taskNameToId("tSpyTask"), os::TaskId::none);
}

} // namespace
} // namespace korva::test
