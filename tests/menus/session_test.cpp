/*
 * Follows whole sessions from login to log-out: lock-out, expiry, lost lines, the shell, missing
 * rights, and applications that draw their own screens. A test starts the system, logs in through
 * a Peer and usually drives it with walk(), which types keys and waits for the text they should
 * bring up. Time is virtual, with 1000 ticks to a second, so waits of minutes can be checked
 * exactly. Several tests also read the login log or the logger to see that the session has really
 * ended.
 */
#include "foundation/config/partitions.h"
#include "foundation/database/tables.h"
#include "foundation/executive/partition.h"
#include "foundation/time/clock.h"
#include "menus/ports/status_line.h"
#include "menus/windows/win_client.h"
#include "os/memory.h"
#include "platform/host/io/device.h"
#include "shell/session.h"
#include "tests/menus/running_menus.h"
#include "tests/support/kernel.h"
#include "tests/support/process.h"

namespace korva::test {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::Ge;
using testing::HasSubstr;
using testing::Le;
using testing::Not;

using Session = RunningMenus;

void forcePoints(int count)
{
    // The table exists only after start(). With a count above zero, logging off asks for
    // confirmation first.
    tableRecords<sbe32>("VRFORCED")[0] = count;
}

struct Step {
    const char* keys;
    const char* shown;
};

/// Returns all that was shown.
std::string walk(Peer& terminal, const std::vector<Step>& steps)
{
    std::string shown;
    for (const Step& step : steps) {
        terminal.type(step.keys);
        // Waiting for each text before the next keys are typed ensures that they reach the screen
        // they are meant for.
        shown += terminal.expect(step.shown);
    }
    return shown;
}

/// Registers a screen as the only one of the application menu.
void addScreen(void (*screen)(vr_wcb*), int partition = 0)
{
    // The entry of a descriptor is a plain function pointer and cannot capture the screen, so it
    // goes through this static variable. A later call replaces it, which allows one screen at a
    // time.
    static void (*body)(vr_wcb*);
    static const proc_desc descriptor{.priority = 100, .entry = +[](const StartArguments& arguments) {
                                          // The application first takes the response that starts
                                          // it, and sends its own when the screen returns, which
                                          // leads back to the top menu.
                                          vr_get_response_32(subordinateWindow(arguments));
                                          body(subordinateWindow(arguments));
                                          vr_jam_response_32(subordinateWindow(arguments), key::topMenu);
                                      }};
    body = screen;
    runProcess(
        "APPL", 100, [] { EXPECT_EQ(velmoris_menu_add_32("Screen", 1, &descriptor, 0), 0); }, partition);
}

TEST_F(Session, FailuresCountAcrossLoginWindowsAndNothingShortensTheLockOut)
{
    Peer terminal(1);
    start({portRecord(1, "VLX0")});
    wake(terminal);
    // Three failures, a closed login window and a fourth failure after a pause make up the four
    // attempts allowed. The lock-out shows that the count was kept across the windows.
    for (int failures = 0; failures < 3; ++failures) {
        attempt(terminal, "wrong");
        terminal.expect("ENTER USER NAME:");
    }
    terminal.type("\f");
    os::taskDelay(5000);
    wake(terminal);
    attempt(terminal, "wrong");
    terminal.expect("ACCESS DENIED");

    // Typing once a second for 119 of the 120 seconds must neither bring up the login nor prolong
    // the wait: three seconds later it has to work.
    for (int seconds = 0; seconds < 119; ++seconds) {
        terminal.type("\f\r");
        os::taskDelay(1000);
    }
    EXPECT_THAT(terminal.take(), Not(HasSubstr("ENTER")));
    os::taskDelay(3000);
    logIn(terminal);
}

TEST_F(Session, ExpiresAfterTheUsersTimeWithoutAKeyEvenAtAQuestion)
{
    Peer terminal(1);
    start({portRecord(1, "VLX0")});
    logIn(terminal);
    forcePoints(2);
    // 90 of the 100 seconds pass, then a key starts the time anew. The second question is left
    // unanswered, and the session has to end 100 seconds after the last key, with one second of
    // tolerance.
    os::taskDelay(90'000);

    terminal.type("\f");
    terminal.expect("2 point(s) being forced - log out anyway ?");
    terminal.type("\033");
    terminal.expect(kMainMenuShown);
    terminal.type("\f");
    EXPECT_THAT(ticksTakenBy([&] { terminal.expect(kLoggedOff, 200'000); }), AllOf(Ge(100'000), Le(101'000)));
    EXPECT_FALSE(loggedIn());
}

TEST_F(Session, ALostLineEndsItWhereverItIsAndLeavesNothingBehind)
{
    Peer modem(1);
    start({portRecord(1, "VLX0", true), portRecord(36, "VLX1")});
    // This screen never reads a key and never returns, so it cannot notice by itself that its
    // session is over.
    addScreen([](vr_wcb* window) {
        const menus::WinClient client(window);
        vr_printf_32(window, Attribute::normal, 5, 1, "deaf");
        for (;; pause_p(100))
            velmoris_logger("busy");
    });
    forcePoints(1);
    // The places to be in when the line is lost: a window change, the question before logging off,
    // the notice before the shell, the shell itself, and an application that does not listen.
    const std::vector<Step> places[] = {
        {{"\x0f", "Window_change"}}, {{"\f", "log out anyway"}},
        {{"23", "to Continue..."}},  {{"23", "to Continue..."}, {"\r", "KORV>"}},
        {{"3\r", "deaf"}},
    };

    std::uint32_t heapInUse = 0;
    // Even rounds use the modem and odd ones SSH, and round / 2 moves to the next place after
    // both. Ten rounds cover every pair of line and place, so 210 rounds make 21 passes.
    for (int round = 0; round < 210; ++round) {
        const auto& place = places[round / 2 % std::size(places)];
        SCOPED_TRACE(std::to_string(round) + " " + place.back().shown);
        Peer remote = Peer::remote();
        Peer& terminal = round % 2 == 0 ? modem : remote;
        if (&terminal == &modem)
            logIn(modem);
        else
            logInRemotely(remote);
        walk(terminal, place);

        // As after "sp".
        korvaDisallowShellExit = 1;
        &terminal == &modem ? modem.setCarrier(false) : remote.hangUp();
        ASSERT_TRUE(eventually([] { return !loggedIn(); }, 10'000));
        // The modem's port needs time to end the session and return to its start. The carrier then
        // comes back, and the last reset command shows that the next caller can log in.
        os::taskDelay(&terminal == &modem ? 20'000 : 1000);
        if (&terminal == &modem) {
            modem.take();
            modem.setCarrier(true);
            modem.expect("ATS0=1\r");
            os::taskDelay(2000);
        }
        // Measured after the first full pass, when everything allocated once is in place. The
        // remaining 20 passes must end with exactly the same number of bytes in use.
        if (round == 9)
            heapInUse = os::memInfoGet().bytesInUse;
        // Ends the test at the first bad round, since later ones would start from a wrong state.
        ASSERT_FALSE(HasFailure());
    }
    EXPECT_EQ(os::memInfoGet().bytesInUse, heapInUse);
    EXPECT_THAT(logLines(), Contains(HasSubstr("busy")));
}

TEST_F(Session, EndsWithAShellThatTimedOutButNotWithOneThatWasUsedForLong)
{
    Peer terminal(1);
    start({portRecord(1, "VLX0")});
    logIn(terminal);
    walk(terminal, {{"23", "to Continue..."}, {"\r", "KORV>"}});
    // Longer than the 100 seconds without a key, but time spent in the shell must not count
    // against the session, so "exit" still finds the menus. A shell that has itself timed out
    // takes the session with it.
    os::taskDelay(150'000);
    walk(terminal, {{"exit\r", "SECONDARY COMM STATUS"}, {"3", "to Continue..."}, {"\r", "KORV>"}});
    AutoLogoutExpiration(os::shellFromNameGet(kSerialShellName));
    terminal.expect(kLoggedOff, 5000);
}

TEST_F(Session, AShellThatHasSuspendedTheMenusStillEndsWithTheCarrier)
{
    Peer modem(1);
    start({portRecord(1, "VLX0", true)});
    logIn(modem);
    // "sp" suspends the menus from within the shell, so ending the shell cannot depend on them.
    walk(modem, {{"23", "to Continue..."}, {"\r", "KORV>"}, {"sp\r", "value = 0"}});
    modem.setCarrier(false);
    EXPECT_TRUE(eventually([] { return os::shellFromNameGet(kSerialShellName) == os::ShellId::none; }));
}

TEST_F(Session, AShellHeldElsewhereIsRefusedAsAMessageIsWhateverWasTypedAhead)
{
    Peer serial(1);
    start({portRecord(1, "VLX0"), portRecord(36, "VLX1")});
    // Holds the semaphore that admits one shell at a time, so every attempt below is refused until
    // it is released at the end.
    ASSERT_EQ(korvaAcquireMonitorActiveSem(-1), 0);
    for (const bool remotely : {false, true}) {
        SCOPED_TRACE(remotely ? "remote" : "serial");
        Peer remote = Peer::remote();
        Peer& terminal = remotely ? remote : serial;
        remotely ? logInRemotely(remote) : logIn(serial);

        // The Enter after the choice, as the hint line has it, is not the key that answers the refusal.
        walk(terminal, {{"2", "SECONDARY COMM STATUS"}, {"3\r", "Press any key to continue"}});
        // The Enter typed along with the choice must not dismiss the message, so after five
        // seconds the menu may not have come back.
        os::taskDelay(5000);
        EXPECT_THAT(terminal.take(), Not(HasSubstr("SECONDARY COMM STATUS")));
        // The key that answers the refusal also counts: an ordinary one returns to the menu, the
        // one for the top menu goes there, and the one for logging off ends the session.
        walk(terminal, {{"1", "SECONDARY COMM STATUS"}, {"\x14", kMainMenuShown.c_str()}});
        walk(terminal, {{"23", "Press any key to continue"}, {"\x14", kMainMenuShown.c_str()}});
        walk(terminal, {{"23", "Press any key to continue"}, {"\f", kLoggedOff.c_str()}});
        EXPECT_TRUE(eventually([] { return !loggedIn(); }));
    }
    korvaReleaseMonitorActiveSem();
}

TEST_F(Session, ARefusedShellOnAPortThatIsGoneMeanwhileEndsTheSessionWithoutWaiting)
{
    Peer terminal(1);
    start({portRecord(1, "VLX0")});
    ASSERT_EQ(korvaAcquireMonitorActiveSem(-1), 0);
    logIn(terminal);
    walk(terminal, {{"2", "SECONDARY COMM STATUS"}, {"3", "already active"}});
    // The port disappears while the refusal waits for a key that can no longer come; the session
    // has two seconds to end.
    host::removeDevice("/tyCo/1");
    EXPECT_TRUE(eventually([] { return !loggedIn(); }, 2000));
    korvaReleaseMonitorActiveSem();
}

TEST_F(Session, TheConsolesPortTellsATerminalAtAnotherSpeedAndLendsItselfToTheShell)
{
    Peer console(0);
    start({portRecord(0, "VLX0")});
    // A byte such as a terminal at another speed would produce; the answer names the speed of the
    // port.
    console.type("\xE6");
    console.expect("Please adjust your terminal to 9600 baud");
    os::taskDelay(1000);
    logIn(console);
    walk(console, {{"23", "to Continue..."}, {"\r", "KORV>"}, {"exit\r", "USER LOG"}});
}

TEST_F(Session, AUserWithoutTheRightsGetsNeitherTheShellNorTheClockNorAnApplication)
{
    // Without rights to change and with a single bit to view, opening the shell and setting the
    // clock are both refused. The rights have to be set before start() copies the user.
    user.permissions[0] = {.application = kMenusApplication, .changeMask = 0, .viewMask = 1};
    Peer terminal(1);
    start({portRecord(1, "VLX0")});
    // The screen fails the test if it is ever started; the menu must not even list it.
    addScreen([](vr_wcb*) { ADD_FAILURE(); });
    logIn(terminal);
    EXPECT_THAT(walk(terminal, {{"23", "Access privilege exceeded"},
                                {"1\x15", "Access privilege exceeded"},
                                {"\x14"
                                 "3",
                                 "There are no applications defined."}}),
                Not(HasSubstr("KORV")));
}

TEST_F(Session, TheClockScreenSaysSoWhenWinCannotSetTheClock)
{
    // WIN has no process that sets the clock in service mode.
    moreState = kStateServiceMode;
    Peer terminal(1);
    start({portRecord(1, "VLX0")});
    logIn(terminal);
    // The literal is split because a hexadecimal escape takes all the hex digits that follow it
    // and would swallow the year.
    walk(terminal, {{"21", "TIME:"},
                    {"\x15"
                     "2031\r02\r28\r",
                     "WIN Write Request Failed, win_status = 0x0003"},
                    {" ", "TIME:"}});
    // The refused request must have left the clock alone.
    EXPECT_NE(currentMoment().date.year, 2031);
}

TEST_F(Session, ApplicationsAreListedOnceInTheOrderOfTheirIds)
{
    Peer terminal(1);
    start({portRecord(1, "VLX0")});
    // Static, so that the descriptor outlives the process that registers it and the lambda can use
    // it without a capture.
    static const proc_desc descriptor{};
    runProcess("APPL", 100, [] {
        // Registering 2005 a second time succeeds but adds no second line. The list follows the
        // ids, so 7 comes first, then 2005 as C005, then 32007, in columns 27 apart.
        for (const int id : {2005, 32007, 7, 2005})
            EXPECT_EQ(velmoris_menu_add("name", id, &descriptor, 0), 0);
        // A name of 21 characters is too long and an empty one is refused, so neither shows up in
        // the list.
        EXPECT_EQ(velmoris_menu_add("twenty-one characters", 9, &descriptor, 0), kMenuNameTooLong);
        EXPECT_EQ(velmoris_menu_add("", 9, &descriptor, 0), kMenuRefused);
    });
    logIn(terminal);
    terminal.type("3");
    for (const char* entry : {"\033[08;01HA007 ", "\033[08;28HC005 ", "\033[08;55HB007 "})
        terminal.expect(entry);
}

TEST_F(Session, AnApplicationOfAnotherPartitionRunsThereAndKeepsTheWindow)
{
    Peer terminal(1);
    start({portRecord(1, "VLX0")}, {}, "partitions 2");
    // Registered in partition 1, which the screens count as the second. The menu of the first
    // partition is therefore empty until the key for the next one is pressed.
    addScreen(
        [](vr_wcb* window) {
            vr_printf_32(window, Attribute::normal, 5, 1, "in partition %d", nodeId_p() + 1);
            while (vr_get_key_timeout_32(window, kNoTimeLimit) != 'q') {
            }
        },
        1);
    logIn(terminal);
    walk(terminal, {{"3", "no applications defined for this partition"},
                    {"\x0e", "A001"},
                    {"\r", "in partition 2"},
                    {"\x0f", "not available for inter-part applications"},
                    {"q", "Main Menu"}});
}

TEST_F(Session, AWindowCanHaveThePortRaw)
{
    Peer terminal(1);
    start({portRecord(1, "VLX0")});
    addScreen([](vr_wcb* window) {
        // Opened with reads that wait, the port hands over bytes as they come. Nothing is typed
        // before "ready" appears, so the first read has to time out.
        vr_raw_open_32(window, kRawNoFlowControl | kRawReadsWait);
        int state = 0;
        char byte = 0;
        EXPECT_EQ(vr_raw_cntrl_32(window, SIO_CN_FLAGS_GET, nullptr, &state), 0);
        EXPECT_EQ(state, kRawNoFlowControl | kRawReadsWait);
        EXPECT_EQ(vr_raw_cntrl_32(window, SIO_CN_FLUSH_OUTPUT, nullptr, nullptr), IO_ERR_BADOP);
        EXPECT_EQ(vr_raw_read_32(window, &byte, 1), IO_ERR_TIMEOUT);
        // Ordinary output has to be held back while the port is raw, or it would mix with the
        // application's bytes.
        vr_printf_32(window, Attribute::normal, 5, 1, "unseen");
        vr_raw_write_32(window, "ready", 5);
        while (byte != 'q')
            if (vr_raw_read_32(window, &byte, 1) == 1)
                vr_raw_write_32(window, &byte, 1);
        vr_raw_close_32(window);
    });
    logIn(terminal);
    terminal.type("3\r");
    EXPECT_THAT(terminal.expect("ready"), Not(HasSubstr("unseen")));
    // Longer than the user's 100 seconds: a raw port must not be logged out for want of keys. The
    // log-off key, XOFF and Escape then come back unchanged as plain bytes.
    os::taskDelay(150'000);
    terminal.type("\f\x13\033q");
    EXPECT_EQ(terminal.expect("q"), "\f\x13\033q");
    terminal.expect(kMainMenuShown);
}

TEST(StatusLine, ShowsTheClockAsTheUserWantsIt)
{
    // Builds 9 February 2031 at the given hour, five minutes and seven seconds past.
    const auto at = [](std::uint8_t hour) { return Moment{{2031, 2, 9}, {0, hour, 5, 7}, 0}; };
    // The first digit of the setting chooses between 24 and 12 hours, the second the form of the
    // date. With 24 hours two blanks replace AM or PM. Noon is 12 PM, and 13 hours become 01 PM.
    EXPECT_EQ(menus::clockText(at(14), 0x13), "31/Feb/09 14:05:07  ");
    EXPECT_EQ(menus::clockText(at(11), 0x21), "09-02-31 11:05:07AM");
    EXPECT_EQ(menus::clockText(at(12), 0x22), "02-09-31 12:05:07PM");
    EXPECT_EQ(menus::clockText(at(13), 0x2F), "Feb-09-31 01:05:07PM");
}

} // namespace
} // namespace korva::test
