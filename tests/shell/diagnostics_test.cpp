/*
 * Exercises the loop-back tests for serial and HDLC ports, the line analyzer, the frame composer
 * and tracer, and the port settings commands. The fixture prepares a fresh serial layer, and a
 * test then fits plugs or cables to decide which ports get their own data back. Commands that run
 * without end are started in a shell session, given some ticks, and stopped by a key or by closing
 * the session. Many tests finish by checking that the ports are closed again, since a port left
 * open makes later runs fail as in use.
 */
#include "foundation/serial/sio.h"
#include "monitor/diagnostics/loop_back.h"
#include "os/hdlc.h"
#include "os/memory.h"
#include "platform/host/kernel/scheduler.h"
#include "shell/commands/hdlc_trace.h"
#include "shell/commands/parallel_loop_back.h"
#include "tests/shell/script.h"
#include "tests/support/console.h"
#include "tests/support/kernel.h"

namespace korva::test {
namespace {

using testing::AllOf;
using testing::EndsWith;

constexpr std::string_view kCtrlC = "\x03";

// The card is fitted before sio_init, so that its ports are present when the serial layer starts.
// A test fits its plugs and cables after that.
class Diagnostics : public testing::Test {
    void SetUp() override
    {
        loadConfiguration();
        fitExpansionCard();
        sio_init();
    }

protected:
    // Both ends are included, so 1 to 7 fits seven plugs.
    static void fitPlugs(int first, int last)
    {
        for (int port = first; port <= last; ++port)
            fitLoopBackPlug(port);
    }

    /// Runs a command that only Ctrl-C ends.
    static Reply interrupt(ShellSession& session, const char* line, int afterTicks)
    {
        // The delay lets the command get into its loop before the key arrives. The reply holds the
        // remaining output and the value the command returned.
        session.start(line);
        os::taskDelay(afterTicks);
        session.terminal().type(kCtrlC);
        return session.finish();
    }
};

TEST_F(Diagnostics, TheSerialTestPassesWithAPlugAndFailsWithout)
{
    fitLoopBackPlug(2);
    fitLoopBackPlug(9);
    const auto passes = HasSubstr("Test Pass !\nElapsed Time:");
    // COM8, also named CB-1, passes with the plug at 9, so plug numbers are not the digits in the
    // names; CB-2 has no plug and times out. In the list ",,20" an empty place keeps the current
    // value, so only the third timing changes, from 10 to 20. "/d 100,20" sets packets of 100
    // bytes in blocks of 20.
    expectDialogue({
        {"st /l com2", AllOf(HasSubstr("Test sequence #0 (300/7/E/2). . . "), HasSubstr("#3 (115200/8/O/1)"),
                             HasSubstr("Rx Interrupt Count:3072\n"), passes)},
        {"st /l com2 9600/5/o/1 /t ,,20 /d 100,20 /i 5 /p /q",
         AllOf(HasSubstr(
                   "      Current:        4        5       10        9       30       30\n"
                   "          New:        4        5       20        9       30       30\n"
                   " Packet Adj'd:        4        5       20        9       30      155\n"
                   "Driver InterCharacter T/O: 5\nRx Packed Inversion: Enabled\nPacket Size: 100\nBlock Size: 20\n"),
               HasSubstr("#2 (9600/5/O/1)"), passes)},
        {"st /l COM8 115200 /x /q",
         AllOf(StartsWith("Translated (COM) 'COM8' to (CX) 'CB-1'\n"), HasSubstr("CTS is Disabled"), passes)},
        {"st /l cb-2",
         AllOf(StartsWith("Translated 'cb-2' to 'COM9'\n"), HasSubstr("Read failed(#0): TIMEOUT\n"),
               HasSubstr("Test Failed !")),
         31},
    });

    // The last run on COM2 used 9600/5/O/1, and closing the port does not bring back the earlier
    // line settings.
    sio_line_settings line{};
    cntrl(2, SIO_CN_COMM_GET, nullptr, &line);
    EXPECT_EQ(line.control, 0x13) << "the port is left with five data bits";
}

TEST_F(Diagnostics, TheSerialTestRefusesBadRequestsAndClosesThePort)
{
    // Held open on purpose, so that the test of COM3 finds its port in use.
    sio_open("COM3", kSioRead);
    // The options depend on their order: a packet size is accepted only after a baud rate. A block
    // may not exceed its packet, so "5,6" is refused with the limits 1 to 5.
    expectDialogue({
        malformed("st /l"),
        malformed("st /r com2 9600"),
        invalidSwitch("st /z com2"),
        {"st /l lpt1", "ERROR: Invalid port name 'lpt1'\n", 22},
        {"st /l com0", HasSubstr("ERROR: Cannot use Global port 'COM0'."), 4},
        {"st /l com3", HasSubstr("is in use - cannot run test"), 24},
        {"st /l com2 200", EndsWith("ERROR: Baud rate 200 is not supported.\n"), 12},
        {"st /l com2 300 600", EndsWith("Error: Unknown parameter: '600'\n"), 11},
        {"st /l com2 /d 100", EndsWith("Error: Must set the baud rate before packet size\n"), 11},
        {"st /l com2 300 /d 0", EndsWith("Error: Invalid packet size:0 (1 - 8192)\n"), 11},
        {"st /l com2 300 /d 5,6", EndsWith("Error: Invalid block size:6 (1 - 5)\n"), 11},
        {"st /l com2 300 /i", EndsWith("Error: Missing IC_TO\n"), 11},
        {"st /l com2 300 /t 1,x", EndsWith("Sorry, could not parse 'x' or '1,x'\n"), 11},
    });
    // Several of the refusals above concern COM2, and none may leave it open.
    EXPECT_EQ(sio_isOpen("COM2"), -1);
}

TEST_F(Diagnostics, WrongDataAndRefusedSettingsFailTheLoopBack)
{
    Peer peer(2);
    SerialTestState state;
    state.descriptor = sio_open("COM2", kTestOpenMode);
    // The peer answers in place of a plug. Its first two bytes match what the test sends and the
    // third is 7 instead of 2, so the report names index 2.
    peer.typeAfter(20, std::string("\0\x01\x07", 3));
    EXPECT_EQ(J685_LoopBackTest(&state), 545);
    EXPECT_STREQ(state.messages.get(),
                 "Mismatch input[2]:$07 <> output[2]:$02;\nOutput:$00 $01 $02 \n Input:$00 $01 $07 \n;Test Failed !");

    fitLoopBackPlug(2);
    // A rate the port refuses has to fail the test whether the rate was given by the user or came
    // from the built-in sequence. The messages are reset so that the second round is judged on its
    // own text.
    for (const bool baudGiven : {false, true}) {
        state.messages.reset();
        state.baudGiven = baudGiven;
        state.sequences[0].line.baudCode = 3;
        EXPECT_EQ(J685_LoopBackTest(&state), 524);
        EXPECT_THAT(state.messages.get(), AllOf(HasSubstr("(200)"), Not(HasSubstr("Pass"))));
    }
}

TEST_F(Diagnostics, KeysToggleTheLines)
{
    fitLoopBackPlug(2);
    ShellSession session;
    session.start("st /r com2");
    // Waiting for this line makes sure the command is ready for keys, and takes the line out of
    // the text that finish returns.
    session.terminal().expect("Starting Line states: RTS:OFF  CTS:OFF  DCD:OFF\r\n");
    // Each space flips RTS, and through the plug CTS and DCD follow it. The 0x04 key ends the
    // command just as Ctrl-C does, and is shown as "^C".
    session.terminal().type("  \x04");
    EXPECT_EQ(session.finish(),
              (Reply{"  1) Requested RTS State: ON:  [CTS:1]  [DCD:1]  Line states: RTS:ON   CTS:ON   DCD:ON \n"
                     "  2) Requested RTS State:OFF:  [CTS:0]  [DCD:0]  Line states: RTS:OFF  CTS:OFF  DCD:OFF\n^C\n",
                     0}));

    session.start("st /f com2");
    session.terminal().expect("Mark  ");
    session.terminal().type("  \x03");
    EXPECT_EQ(session.finish(), (Reply{" [BRK:1] Space  [BRK:0] \nMark  ^C\n", 0}));
}

TEST_F(Diagnostics, TheParallelTestReportsEachPort)
{
    fitPlugs(1, 5);
    fitPlugs(15, 21);
    fitHdlcCable(1);
    // COM3 has a plug but is already open, so it counts as failed. With COM6 and COM7 unplugged
    // that leaves 4 of 7.
    sio_open("COM3", kSioRead);
    // The HDLC cable is fitted for the expansion ports alone, so in the second run the local ports
    // receive nothing while the expansion ports pass. Boards are numbered 0 to 4, and a sixth
    // entry is too many even when it repeats a number.
    expectDialogue({
        {"pst /b 115200",
         AllOf(StartsWith("WARNING: No boards were specified."),
               HasSubstr("Waiting for 4: COM1,COM2,COM4,COM5 - Elapsed time:00:00:01s\n"),
               EndsWith("Port: COM2 - Test Pass !\nPort: COM3 - ERROR: Port is in use - cannot run test\n"
                        "Port: COM4 - Test Pass !\nPort: COM5 - Test Pass !\n"
                        "Port: COM6 - Read failed(#0): TIMEOUT;Test Failed !\n"
                        "Port: COM7 - Read failed(#0): TIMEOUT;Test Failed !\nSerial: 4 out of 7 passed\n")),
         40},
        {"pst 2 l e /b 9600 /d 100",
         AllOf(
             HasSubstr(
                 "1) Testing board #2 (CC-1 - CC-7)\n2) Testing HDLC: Local Ports\n3) Testing HDLC: Expansion Ports\n"),
             EndsWith("Serial: 7 out of 7 passed\n     Local HDLC: ERROR: No data received on port\n Expansion HDLC: - "
                      "Test Pass!\n\n"))},
        {"pst e", StartsWith("Testing Expansion HDLC ports\n")},
        {"pst 1 2 5", "ERROR: Invalid board number: 5 (0 - 4).\n", 16},
        {"pst 0 1 2 3 4 0", HasSubstr("Exceeded maximum"), 14},
        {"pst x", HasSubstr("Invalid board number: 'x'"), 15},
        {"pst /d 10", HasSubstr("only if baud rate specified"), 12},
        {"pst /b 300 /b 600", HasSubstr("already set: '300'"), 10},
        {"pst /b 300 /t", HasSubstr("Missing timing list"), 24},
        {"pst l L", HasSubstr("already selected"), 30},
        {"pst 0 /b 1000", HasSubstr("not supported"), 12},
        {"pst 0 /b 50", HasSubstr("not supported"), 13},
    });
    // Three or more neighbours are joined into a range, while the pair 8 and 9 is written out. The
    // run also breaks between '9' and 'A', so CB-1 to CB-5 appear as a pair and a range.
    EXPECT_EQ(waitingList("123589ABC"), "COM1-COM3,COM5,CB-1,CB-2,CB-3-CB-5");
}

TEST_F(Diagnostics, ASwampedKernelStopsTheParallelTest)
{
    fitPlugs(1, 7);
    ShellSession session;
    session.start("pst 0 /c");
    session.terminal().expect("Waiting for 7: COM1-COM7");
    // Queues 2000 empty jobs from interrupt level, with no chance to work them off in between. No
    // key is typed, yet the test has to stop and reports itself as interrupted.
    host::interrupt([] {
        for (int jobs = 0; jobs < 2000; ++jobs)
            os::excJobAdd([](void*) {}, nullptr);
    });
    EXPECT_THAT(session.finish().output, HasSubstr("- Ctrl-C entered - Tests Incomplete!"));
}

TEST_F(Diagnostics, TheHdlcTestNeedsItsCablesInEverySession)
{
    fitHdlcCable(1);
    // The outcome must not depend on how the user is connected, so the same dialogue runs on the
    // console and over SSH.
    for (const SessionKind kind : {SessionKind::console, SessionKind::ssh}) {
        ShellSession session(AccessLevel::readWrite, kind);
        expectDialogue(session,
                       {
                           {"hdlc", AllOf(StartsWith("Testing Local HDLC ports and Expansion HDLC ports\n"),
                                          EndsWith("Test Cycle: 100\n\n     Local HDLC: ERROR: No data "
                                                   "received on port\n Expansion HDLC: - Test Pass!\n\n"))},
                           {"hdlc /E", Not(HasSubstr("Local"))},
                           {"hdlc /ll", StartsWith("ERROR: Invalid argument:'/ll'\nInvalid switch!\nUsage: "), 1},
                       });
    }
    // Occupies one of the two local ports. The command must then give up without leaving HDL0, the
    // other one, open.
    sio_open("HDL1", kSioReadWrite);
    expectDialogue({{"hdlc", StartsWith("ERROR: Could not open: Local 'HDL1' err:-1 ("), 20}});
    EXPECT_EQ(sio_isHdlcOpen("HDL0"), IO_ERR_NOHARDWARE);
}

TEST_F(Diagnostics, TheHdlcTestNoticesAForeignFrame)
{
    fitHdlcCable(0);
    ShellSession session;
    session.start("hdlc /l /c");
    os::taskDelay(50);
    // Sends "ABX", the bytes $41 $42 $58, into the running test from another task. Despite "/c"
    // the mismatch ends the command by itself, so finish needs no key.
    host::spawn("tOther", 20, [] { os::korva8360sendHDLCFrame(0, "ABX", 3); });
    EXPECT_THAT(session.finish().output,
                AllOf(HasSubstr("Data mismatch on 'Local' ports"), HasSubstr("  Received[$41 $42 $58]\n"),
                      HasSubstr("     Local HDLC: status:-1\n")));
}

TEST_F(Diagnostics, CtrlCOrTheEndOfTheSessionStopsWhatRunsForEver)
{
    fitPlugs(1, 7);
    fitHdlcCable(0);
    const std::pair<const char*, const char*> cases[] = {
        {"st /l com2 115200 /c", "Ctrl-C entered - Test incomplete\n"},
        {"pst 0 l /b 115200 /c", "Port: COM7 - Ctrl-C entered - Test incomplete\n     Local HDLC: - Test Pass!\n"},
        {"hdlc /l /c", "CTRL-C detected: STOP\n"},
        {"sa com2", "\x1b[0m\n"},
    };
    for (const auto& [line, farewell] : cases) {
        {
            ShellSession session;
            // Stopped by Ctrl-C after a long run, the commands still count as successful and
            // return 0.
            const Reply reply = interrupt(session, line, 20'000);
            EXPECT_THAT(reply.output, HasSubstr(farewell));
            EXPECT_EQ(reply.value, 0) << line;
        }
        // Measured after the first run of the command, so memory that is allocated once and then
        // kept does not look like a leak in the second.
        const auto heapBefore = os::memInfoGet().bytesInUse;
        {
            ShellSession session;
            session.start(line);
            // The command is still running when this scope closes the session. Its ports must be
            // closed and its memory returned without any key being typed.
            os::taskDelay(2000);
        }
        EXPECT_EQ(sio_isOpen("COM2"), -1) << line;
        EXPECT_EQ(sio_isHdlcOpen("HDL1"), IO_ERR_NOHARDWARE) << line;
        EXPECT_EQ(os::memInfoGet().bytesInUse, heapBefore) << line;
    }
    ShellSession session;
    // The analyzer can still open COM2 after the sessions that were cut off.
    EXPECT_EQ(interrupt(session, "sa com2", 100).value, 0);
}

TEST_F(Diagnostics, TheAnalyzerWatchesAPortThatIsInUse)
{
    Peer peer(2);
    const int port = sio_open("COM2", kSioReadWrite);
    // The session sits on port 1, which is why "sa com1" is refused: a user cannot monitor the
    // port the output goes to.
    ShellSession session(AccessLevel::readWrite, 1);
    expectDialogue(session, {
                                {"sa com1", EndsWith("ERROR: Cannot monitor this port\n"), 41},
                                {"sa /a", "ERROR: Port Not Specified\n", 3},
                                {"sa com2 /w51", EndsWith("Invalid Width specified: '/w51'\n"), 10},
                                {"sa com2 /sx", EndsWith("Unknown argument:'/sx' - exit\n"), 90},
                            });

    session.start("sa com2 /a /st");
    session.terminal().expect("Rx data is normal video\r\n\r\n");
    peer.type("hi");
    // Sent data is shown in inverse video on a line of its own, received data in normal video. A
    // byte that is no plain character appears as hex, here C8.
    sio_write(port, "\xC8", 1);
    session.terminal().expect("\x1b[0mh  i  \x1b[7m\r\r\nC8 ");
    char text[2];
    EXPECT_EQ(sio_read(port, text, 2), 2) << "the port's user still gets its input";

    // The analyzer goes on watching after the port's user has closed it. The 30,000 characters
    // then arrive faster than the console can show them, so the overflow is reported.
    sio_close(port);
    peer.type(std::string(30'000, 'x'));
    session.terminal().expect("\n+SA Buffer Overflow - data lost. Increase console baud rate.+");
    peer.type("y");
    // After the loss the display starts again on a new line with the next key.
    EXPECT_EQ(session.terminal().expect("y  "), "\r\n\r\ny  ");
}

TEST_F(Diagnostics, OnlyReadWriteWatchesAnotherPort)
{
    // Also while someone else watches: the refusal does not tell that.
    ShellSession watcher;
    watcher.start("sa com3");
    watcher.terminal().expect("Rx data is normal video");
    // Port 1 is the session's own and gives the usual refusal at these levels too. COM2 fails on
    // access rights, and must not have been opened on the way.
    for (const AccessLevel level : {AccessLevel::readOnly, AccessLevel::maintenance}) {
        ShellSession session(level, 1);
        expectDialogue(session, {
                                    {"sa com1", EndsWith("ERROR: Cannot monitor this port\n"), 41},
                                    {"sa com2 /a", EndsWith("\nInsufficient access rights for operation!\n"), 1},
                                });
        EXPECT_EQ(sio_isOpen("COM2"), -1);
    }
    watcher.terminal().type(kCtrlC);
    EXPECT_EQ(watcher.finish().value, 0);
}

TEST_F(Diagnostics, AComposedFrameIsSentAndTheAnswerShown)
{
    fitHdlcCable(0);
    ShellSession session;
    expectDialogue(session, {
                                {"ht", HasSubstr("HDLC: Incorrect number of parameters"), 24},
                                {"ht /w", HasSubstr("Nothing to send!!"), 10},
                                {"ht /r", HasSubstr("No message received."), 10},
                            });
    // An empty answer leaves its field at 0, as for the port number. Of 1234567890 the first five
    // digits are kept, "none" counts as 0, and the final 7 lands in the last time.
    session.run("ht /c", "3\r5\r\r1234567890\rnone\r\r7\r");
    // The empty answer keeps 00 for the second byte, the long value gives ff, and the dot ends the
    // message. That makes the three bytes c0 00 ff, which the session keeps for the later
    // commands.
    session.run("ht /m", "c0\r\rffffffff\r.\r");
    EXPECT_EQ(session.run("ht /s").output, "Local address:  0x03\nRemote address: 0x05\nPort number:    0x00\n\n"
                                           "Rx Msg time:    12345\nTx Msg time:       0\nRx Pckt time:      0\n"
                                           "Tx Pckt time:      7\n\n0x0000:  c0 00 ff\n");

    // The cable joins HDL0 and HDL1, so this port plays the remote station for the frame the
    // command sends from HDL0.
    const int station = sio_open("HDL1", kSioReadWrite);
    session.start("ht /w");
    session.terminal().expect("Attempting to send 3 bytes: Passed!");
    // One byte more than a row of the dump, so the answer also shows how the second row, at
    // 0x0010, is printed. The 14 bytes after the received three stay zero.
    std::uint8_t frame[17] = {};
    os::HdlcRxHistory history{};
    EXPECT_EQ(sio_read(station, frame, sizeof frame), 3);
    cntrl(station, os::kHdlcRxHistoryGet, nullptr, &history);
    EXPECT_EQ(history.rxAddress, 0x04);
    sio_write(station, frame, sizeof frame);
    EXPECT_THAT(session.finish().output,
                AllOf(HasSubstr("0x0000:  c0 00 ff 00"), HasSubstr(" 00\n0x0010:  00\n    Statistics\n"),
                      HasSubstr("    Bytes read:     17\n")));

    interrupt(session, "ht /r", 100);
    EXPECT_EQ(sio_isHdlcOpen("HDL0"), IO_ERR_NOHARDWARE);
}

TEST_F(Diagnostics, TheTracerShowsFramesAndCountsThoseItMissed)
{
    fitHdlcCable(0);
    const int sender = sio_open("HDL0", kSioReadWrite);
    // With only HDL0 open the tracer refuses all three calls, with different codes. Once HDL1 is
    // open too, the same DA(0) runs.
    EXPECT_EQ(DA(2), 0x20B);
    EXPECT_EQ(DA(1), 0x214);
    EXPECT_EQ(DA(0), 0x215);
    sio_open("HDL1", kSioReadWrite);
    // Drops the output of the refusals, as the trace is compared from its first character.
    takeConsoleOutput();

    int result = -1;
    host::spawn("tTracer", 50, [&] { result = DA(0); });
    // The frames are sent without a pause, faster than the tracer prints them, so some are missed
    // and counted. The first has 2 bytes and is shown whole; the others have 30 and are traced as
    // 19, ending in $37 $38.
    for (int frames = 0; frames < 400; ++frames)
        sio_write(sender, "0123456789012345678901234567890", frames == 0 ? 2 : 30);
    os::taskDelay(10'000);
    // The tracer runs in a plain task without a shell session, so it is ended by setting the flag
    // that a Ctrl-C would set.
    ctrlCFlags().shellHookFunc_FoundCtrlC = true;
    ASSERT_TRUE(eventually([&] { return result == 0; }));
    EXPECT_THAT(takeConsoleOutput(),
                AllOf(StartsWith("TX: chan:0: len: 2 [$30 $31]\nRX: chan:1: len: 2 [$30 $31]\nTX: chan:0: len:19 [$30"),
                      HasSubstr("$37 $38]\nMissed 9\n")));
    // Once the tracer has returned, a further frame must print nothing.
    sio_write(sender, "x", 1);
    EXPECT_EQ(takeConsoleOutput(), "");
}

TEST_F(Diagnostics, ThePortCommandsShowAndChangeTheSettings)
{
    // The fifo commands work on an open port, so COM1 is opened here and COM2, left closed, gives
    // the refusal.
    sio_open("COM1", kSioRead);
    ShellSession session(AccessLevel::readWrite, 1);
    // The register value carries over between commands: "/t" turns $c1 into $d1 and "/d" turns
    // that into $d0. The "/f" after the refused levels and malformed lines still shows $d0, so
    // they changed nothing. The counters are reset by the first "/c", and the second reports what
    // has been counted since.
    expectDialogue(session,
                   {
                       {"baud 14400", ""},
                       {"baud 9601", "ERROR: Baud rate 9601 is not supported.\n", 12},
                       {"baud", StartsWith("Current baud rate: 14400\nValid baud rates are:\n"
                                           "   900   1050   1200   1800   2000   2400   3600   4800 \n  7200 ")},
                       {"fifo com1 /e 3", "fifoCommandFunc(30): ch_id:1\nFIFO Register:$c1\n"},
                       {"fifo com1 /t", EndsWith("$d1\n")},
                       {"fifo com1 /d", EndsWith("$d0\n")},
                       {"fifo com1 /e 4", HasSubstr("RX trigger level (4)"), 4},
                       {"fifo com1 /e -1", HasSubstr("RX trigger level (-1)"), 4},
                       malformed("fifo com1 /e x"),
                       malformed("fifo com1 /t 2x"),
                       {"fifo com1 /f", EndsWith("$d0\n")},
                       {"fifo com1 /c", HasSubstr("Reset counters for 'COM1'")},
                       {"fifo com1 /c", HasSubstr("(deltaC:13 deltaT:")},
                       malformed("fifo com1 /d x"),
                       {"fifo com2 /f", HasSubstr("is not open"), 3},
                       {"fifo comf /f", HasSubstr("only works on"), 2},
                       {"smap", AllOf(HasSubstr("\n      COM0        0         0/1        0\n"),
                                      HasSubstr("\n Card COM8/CB-1   COM1        9     18/19       9\n  #1  COM9/CB-2"),
                                      EndsWith("\n      COMZ/CE-7   COM7       29     58/59      29\n"))},
                   });
    // A session over SSH has no serial port behind it whose rate could be shown.
    EXPECT_EQ(ShellSession(AccessLevel::readWrite, SessionKind::ssh).run("baud"),
              (Reply{"ERROR: Not a serial port (TTY).\n", 1}));
}

} // namespace
} // namespace korva::test
