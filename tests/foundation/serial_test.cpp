/*
 * Runs the serial port functions and the remote terminal functions against simulated lines. A name
 * is resolved to a port according to the caller's partition, opening the port yields a descriptor
 * for one or both directions, and cntrl sets the timers and line settings that later calls obey. A
 * Peer plays the device at the other end, and measured kernel ticks show when a call returned.
 * Many ports need an expansion card, so tests fit one where required.
 */
#include "foundation/serial/port_table.h"
#include "foundation/serial/sio.h"
#include "foundation/serial/tio.h"
#include "foundation/support/text.h"
#include "os/hdlc.h"
#include "platform/host/kernel/scheduler.h"
#include "tests/support/configuration.h"
#include "tests/support/doubles/logger.h"
#include "tests/support/kernel.h"
#include "tests/support/process.h"
#include "tests/support/terminal.h"

#include <gtest/gtest.h>

namespace korva::test {
namespace {

using namespace std::string_literals;

// The block stores the character timer before the message timer, the reverse of the parameter
// order here. A zero switches the limit in question off.
void setTimers(int port, int rxMsg, int rxChar, int txMsg = 0, int openWait = 0)
{
    const sio_port_block block{0, 5, 10, rxChar, rxMsg, txMsg, openWait, 0, {}};
    ASSERT_EQ(cntrl(port, SIO_CN_TIMERS_SET, &block), IO_ERR_OKAY);
}

/// The bytes, or the name of the error.
std::string readText(int port, int count, int (*read)(int, void*, int) = sio_read)
{
    // A read may deliver fewer bytes than asked for, so the text is cut to the result. An empty
    // text therefore means a read that ended without data, not an error.
    std::string text(count, '\0');
    const int result = read(port, text.data(), count);
    return result < 0 ? sio_ioError(result) : text.substr(0, result);
}

// Five partitions allow names to be resolved for the indexes 0 to 4.
class Serial : public testing::Test {
    void SetUp() override
    {
        loadConfiguration("partitions 5");
        fitMainBoardPorts();
        sio_init();
    }
};

TEST_F(Serial, NamesLeadToPortsByPartition)
{
    fitExpansionCard();
    // The same name can mean different ports: COM1 in partition index 2 is port 16, while COM8 is
    // port 9 in both partitions tried. COM0 is known in partition index 0 but not in 1.
    const struct {
        int partition;
        const char* name;
        int port;
    } cases[] = {
        {0, "COM0", 0},
        {0, "com7", 7},
        {0, "COM8", 9},
        {0, "COME", 8},
        {0, "COMZ", 29},
        {2, "COM1", 16},
        {4, "COM7", 29},
        {2, "COM8", 9},
        {1, "COM0", IO_ERR_BADNAME},
        {0, "COM-", IO_ERR_BADNAME},
        {0, "COM", IO_ERR_BADNAME},
        {0, "LPT1", IO_ERR_BADNAME},
    };
    // The lookup takes the partition from the calling process, so each case needs a process of its
    // own.
    for (const auto& each : cases)
        runProcess(
            "TEST", 100, [&] { EXPECT_EQ(sio_getChId(each.name), each.port) << each.name; }, each.partition);

    for (int port = 0; port < os::kSerialPorts; ++port) {
        // Names have four characters and a terminator.
        char name[5];
        // Two descriptors belong to a port, the even one at FD_BASE_NUM + 2 * port. The odd
        // channel number 2 * port + 1 must lead to the same device.
        sio_FdToName(FD_BASE_NUM + 2 * port, name);
        EXPECT_EQ(sio_getChId(name), port);
        EXPECT_STREQ(sio_getPortName(sio_getDisplayName(name)), name);
        EXPECT_EQ(sio_validateChanId(2 * port + 1), "/tyCo/" + std::to_string(port));
    }
    EXPECT_STREQ(sio_getDisplayName("COME"), "CB-7");
}

TEST_F(Serial, TheTableDependsOnTheCardAndTheConfiguration)
{
    // Only two of the 35 rows are filled. The second names a place that does not exist, so COM2
    // can be found by its display name but not be resolved to a port.
    std::vector<q935_com_rec> rows(35);
    rows[0] = {"COM1", "Feeder A", 1, 2, 0x1234, {}};
    rows[1] = {"COM2", "Feeder B", 9, 1, 0, {}};
    loadConfiguration("", {tableOf("Q935_COM", rows)});

    // Without the card the table cannot be set up, and names that depend on it give errors of
    // their own instead of a port.
    EXPECT_EQ(sio_initQ935ComTable(), IO_ERR_BADDEV);
    EXPECT_EQ(sio_getChId("COMZ"), IO_ERR_EXP_NOT_MAPPED);
    EXPECT_EQ(sio_open("COM8", kSioRead), IO_ERR_BADDEV);
    EXPECT_STREQ(sio_getDisplayName("COM8"), "-ERR-");

    fitExpansionCard(1, 9);
    EXPECT_EQ(sio_initQ935ComTable(), IO_ERR_BADDEV);
    sio_logPMCInformation();
    EXPECT_EQ(takeLoggedLines(), std::vector{"W106: Unsupported PMC FPGA version 1.9"s});

    fitExpansionCard(2, 0);
    EXPECT_EQ(sio_initQ935ComTable(), IO_ERR_OKAY);
    EXPECT_STREQ(sio_getPortName("feeder b"), "COM2");
    EXPECT_EQ(sio_getChId("COM2"), IO_ERR_BADNAME);
    const int port = sio_open("COM1", kSioRead);
    // The offset 20 stands for port 10, so the configured row has replaced the usual assignment of
    // COM1.
    EXPECT_EQ(port, FD_BASE_NUM + 20);
    int mapWord = 0;
    cntrl(port, SIO_CN_MAP_WORD_GET, nullptr, &mapWord);
    EXPECT_EQ(mapWord, 0x1234);
}

TEST_F(Serial, OpeningRefusesWhatItCannotDo)
{
    // One port can be opened once for reading and once for writing, which gives the neighbouring
    // descriptors 258 and 259 for port 1.
    const int reader = sio_open("COM1", kSioRead | kSioModem);
    const int writer = sio_open("COM1", kSioWrite);
    EXPECT_EQ(std::pair(reader, writer), std::pair(258, 259));
    int flags = 0;
    cntrl(writer, SIO_CN_FLAGS_GET, nullptr, &flags);
    // The writer did not ask for modem control itself. The option comes from the reader, as both
    // share the line.
    EXPECT_EQ(flags, 0x22);

    // Both directions of COM1 are taken by now. Each refusal must also set the matching error
    // number of the kernel.
    const struct {
        const char* name;
        int flags;
        int result;
        int error;
    } cases[] = {
        {"COM1", 0x001, IO_ERR_INUSE, EBUSY},     {"COM1", 0x002, IO_ERR_INUSE, EBUSY},
        {"COM12", 0x001, IO_ERR_BADNAME, ENODEV}, {"COM2", 0x101, IO_ERR_BADMODE, EINVAL},
        {"COM2", 0x011, IO_ERR_BADMODE, EINVAL},  {"COM2", 0x402, IO_ERR_BADMODE, EINVAL},
        {"HDL2", 0x003, IO_ERR_BADNAME, ENODEV},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(sio_open(each.name, each.flags), each.result) << each.name << ' ' << each.flags;
        EXPECT_EQ(os::errnoGet(), each.error);
    }

    EXPECT_EQ(sio_close(1), IO_ERR_OKAY);
    EXPECT_EQ(sio_close(reader), -1);
    EXPECT_EQ(sio_isOpen("COM1"), -1);
    EXPECT_EQ(readText(reader, 1), "IO_ERR_IOERROR");
    EXPECT_EQ(sio_close(FD_BASE_NUM + 80), IO_ERR_BADDEV);
}

TEST_F(Serial, WaitingForABusyPortHoldsUpNoOther)
{
    const int first = sio_open("COM1", kSioRead);
    int second = 0;
    host::spawn("tWaiter", 50, [&] { second = sio_open("COM1", kSioRead | kSioWaitIfBusy); });
    // The waiting task has been blocked for 5000 ticks when COM2 is opened. A lock held during the
    // wait would block this call too.
    os::taskDelay(5000);
    EXPECT_GT(sio_open("COM2", kSioRead), 0);
    EXPECT_EQ(second, 0);
    sio_close(first);
    ASSERT_TRUE(eventually([&] { return second == first; }, 11));

    // The limit set on the open port applies to the next one who waits for it: after 25 ticks the
    // attempt fails as busy.
    setTimers(second, 0, 0, 0, 25);
    EXPECT_EQ(ticksTakenBy([] { EXPECT_EQ(sio_open("COM1", kSioRead | kSioWaitIfBusy), IO_ERR_INUSE); }), 25U);
}

// With silence 5, the read ends at 23 + 5 = 28 with three characters. Silence counts from the
// first character on, so an empty line ends by the total time only. That limit is examined when a
// wait returns: with 8 and 5 at tick 10, after two waits of 5, and with 22 and 30 at tick 23, when
// "c" arrives.
TEST_F(Serial, AReadEndsByCountSilenceOrTimeOut)
{
    // "ab" comes at tick 20, "c" at 23 and "de" at 60. Four characters are asked for.
    const struct {
        int flags;
        // Longest time for the whole read in ticks; 0 waits without limit.
        int total;
        // Ticks without a further character that end a read which has already received something.
        int silence;
        const char* result;
        unsigned ticks;
    } cases[] = {
        {kSioReadNoWait, 50, 0, "", 0},
        {0, 0, 0, "abcd", 60},
        {0, 0, 5, "abc", 28},
        {0, 50, 0, "IO_ERR_TIMEOUT", 50},
        {0, 70, 0, "abcd", 60},
        {0, 50, 5, "abc", 28},
        {0, 8, 5, "IO_ERR_TIMEOUT", 10},
        {0, 22, 30, "IO_ERR_TIMEOUT", 23},
    };
    for (const auto& each : cases) {
        Peer peer(1);
        const int port = sio_open("COM1", kSioRead | each.flags);
        setTimers(port, each.total, each.silence);
        const auto ticks = ticksTakenBy([&] {
            peer.typeAfter(20, "ab");
            peer.typeAfter(23, "c");
            peer.typeAfter(60, "de");
            EXPECT_EQ(readText(port, 4), each.result);
        });
        EXPECT_EQ(ticks, each.ticks) << each.total << ' ' << each.silence;
        // The port must be free again, or the next case could not open it.
        sio_close(port);
    }
}

TEST_F(Serial, TheSilenceRunsOnFromOneReadToTheNext)
{
    Peer peer(1);
    const int port = sio_open("COM1", kSioRead);
    setTimers(port, 100, 20);
    peer.type("ab");
    EXPECT_EQ(readText(port, 2), "ab");
    os::taskDelay(7);
    // Seven ticks of silence have already passed since "b", so the read waits 12 more and not
    // another 20. It ends with no data and no error. The silence is then used up, and the
    // following read runs into the total limit.
    EXPECT_EQ(ticksTakenBy([&] { EXPECT_EQ(readText(port, 2), ""); }), 12U);
    EXPECT_EQ(readText(port, 2), "IO_ERR_TIMEOUT");
}

TEST_F(Serial, AWriteWaitsUntilItIsSentOrTimesOut)
{
    fitExpansionCard();
    // Port 1 is on the main board and port 9 on the card, so both ways of noticing the end of
    // sending are covered.
    for (const auto& [name, number] : {std::pair("COM1", 1), std::pair("COM8", 9)}) {
        Peer peer(number);
        const int port = sio_open(name, kSioReadWrite | kSioWaitSent | kSioXonXoff);
        setTimers(port, 0, 0, 300);
        const std::string text(100, 'x');
        // 100 characters take 104.2 ms at 9600 baud. A port of the card signals the end; the others are polled once the
        // time reckoned has passed.
        EXPECT_EQ(ticksTakenBy([&] { EXPECT_EQ(sio_write(port, text.data(), 100), 100); }), 105U);
        EXPECT_EQ(peer.take(), text);

        // This character tells the port to stop sending, so the write can only end by its limit of
        // 300 ticks.
        peer.type("\x13");
        EXPECT_EQ(ticksTakenBy([&] { EXPECT_EQ(sio_write(port, text.data(), 100), IO_ERR_TIMEOUT); }), 300U);
        peer.type("\x11");
        // Sending is allowed again, yet nothing arrives: the characters of the failed write were
        // discarded.
        EXPECT_EQ(peer.take(), "");
    }
}

TEST_F(Serial, LineSettingsReachTheLineAndRefusedOnesChangeNothing)
{
    // The plug returns what is written to the same port.
    fitLoopBackPlug(2);
    const int port = sio_open("COM2", kSioReadWrite | kSioCheckErrors);
    const sio_line_settings sevenOddTwo{0x06, 15, 4};
    EXPECT_EQ(cntrl(port, SIO_CN_COMM_SET, &sevenOddTwo), IO_ERR_OKAY);
    // The refused settings must leave the accepted ones in force, as the options read below
    // confirm.
    for (const sio_line_settings refused : {sio_line_settings{0x13, 7, 3}, {0x13, 7, 18}})
        EXPECT_EQ(cntrl(port, SIO_CN_COMM_SET, &refused), IO_ERR_INVLD_BR);

    int options = 0;
    os::ioctl(getSioFd(port), os::kSioHwOptsGet, &options);
    EXPECT_EQ(options, 0xEB);
    // A start bit, seven data bits, parity and two stop bits make 11 bits. Thirty such characters
    // are 330 bits, which take 1100 ms at 300 baud.
    EXPECT_EQ(sio_calcCharTimeMs(port + 1, 30), 1100);
    EXPECT_EQ(sio_calcCharTimeMs(3, 30), 0) << "a port that was never opened has no rate";
    // With seven data bits the top bit is lost, so 0xC1 comes back as 0x41, the letter A.
    sio_write(port, "\xC1", 1);
    EXPECT_EQ(readText(port, 1), "A");

    // Holding the line at space and releasing it sends a break. The port was opened with error
    // checking, so the next read reports an error instead of the B.
    cntrl(port, SIO_CN_SPACE);
    cntrl(port, SIO_CN_MARK);
    sio_write(port, "B", 1);
    EXPECT_EQ(readText(port, 1), "IO_ERR_IOERROR");
    EXPECT_EQ(cntrl(port, 17), IO_ERR_BADOP);
}

TEST_F(Serial, TheCarrierIsReported)
{
    // Static, because the callback captures nothing. It receives the 100 given at registration as
    // its second argument.
    static std::vector<int> states;
    Peer peer(1);
    const int port = sio_open("COM1", kSioRead | kSioModem);
    const os::CarrierCallback callback{[](int state, std::uint32_t base) { states.push_back(base + state); }, 100};
    cntrl(port, SIO_CN_DCD_CALLBACK, &callback);
    os::LineStatus status{};
    cntrl(port, SIO_CN_STATUS_GET, nullptr, &status);
    EXPECT_EQ(status.lines, 0x32);

    peer.setCarrier(false);
    peer.setCarrier(true);
    sio_close(port);
    peer.setCarrier(false);
    // Losing the carrier reports 2 and its return 1, each added to 100. The change after closing
    // must not be reported.
    EXPECT_EQ(states, (std::vector{102, 101}));
}

TEST_F(Serial, TheCardsHdlcPortsNeedBothVersionNumbers)
{
    // Version 3.0 fails by its minor number and 1.5 by its major one, so the two are compared
    // separately and not as one combined value.
    for (const auto& [major, minor, result] : {std::tuple(2, 1, 332), {3, 0, -9}, {1, 5, -9}}) {
        inEarlierRun([&] {
            fitExpansionCard(major, minor);
            runProcess(
                "TEST", 100, [&] { EXPECT_EQ(sio_open("HDL0", kSioReadWrite), result); }, 1);
            // HDL2 asked for here and HDL0 in partition index 1 lead to the same descriptor.
            EXPECT_EQ(sio_isHdlcOpen("HDL2"), result);
        });
    }
    fitHdlcCable(0);
    const int sender = sio_open("HDL0", kSioReadWrite);
    const int receiver = sio_open("HDL1", kSioReadWrite);
    EXPECT_EQ(sio_open("HDL1", kSioReadWrite), IO_ERR_INUSE);
    sio_write(sender, "frame", 5);
    os::taskDelay(10);
    // The read asks for 20 bytes but ends with the frame of five.
    EXPECT_EQ(readText(receiver, 20), "frame");
    EXPECT_EQ(sio_close(receiver), IO_ERR_OKAY);
    // The sender is not told whether anyone receives, so the write still counts as complete.
    EXPECT_EQ(sio_write(sender, "still", 5), 5);
}

TEST(RemoteSession, IsBoundReadAndEnded)
{
    for (const char* name : {"TEL0", "TEL6", "TELx", "TEL", "COM1"})
        EXPECT_EQ(tio_open(name, kSioRead), IO_ERR_BADNAME);
    // A session is opened for one direction at a time, so asking for both is refused.
    EXPECT_EQ(tio_open("TEL1", kSioReadWrite), IO_ERR_BADMODE);
    EXPECT_EQ(readText(2, 1, tio_read), "IO_ERR_BADDEV");

    Peer peer = Peer::remote();
    int login = 0;
    const os::SemId closed = os::semBCreate(os::Queueing::fifo, os::SemState::empty);
    const tioInfoMsg message{peer.fd(), closed, &login};
    // The message hands over the connection, the semaphore and the login record. It has to be
    // queued before tio_open, which binds the name to the session it describes.
    os::msgQSend(os::tioInfoMsgQ(), &message, sizeof message, os::kNoWait);
    // Reading and writing get the neighbouring numbers 2 and 3, and both lead to the same login
    // record.
    EXPECT_EQ(tio_open("TEL2", kSioRead), 2);
    EXPECT_EQ(tio_open("TEL2", kSioWrite), 3);
    EXPECT_EQ(tioLoginRecGet(3), &login);

    EXPECT_EQ(tio_write(3, "hello", 5), 5);
    EXPECT_EQ(peer.take(), "hello");
    // The suffix s keeps the zero bytes in the string. The read drops them, and a zero on its own
    // counts as no input, so that read times out after 100 ticks.
    peer.type("\0\0ab"s);
    EXPECT_EQ(readText(2, 8, tio_read), "ab");
    peer.type("\0"s);
    EXPECT_EQ(ticksTakenBy([] { EXPECT_EQ(readText(2, 8, tio_read), "IO_ERR_TIMEOUT"); }), 100U);

    peer.hangUp();
    EXPECT_EQ(readText(2, 8, tio_read), "IO_ERR_NOHARDWARE");
    EXPECT_EQ(tio_write(3, "x", 1), IO_ERR_IOERROR);
    // Losing the connection does not give the semaphore. Only tio_close does, which also ends the
    // session for the reading half, as the last line shows.
    EXPECT_EQ(os::semTake(closed, os::kNoWait), os::kError);
    tio_close(3);
    EXPECT_EQ(os::semTake(closed, os::kNoWait), os::kOk);
    EXPECT_EQ(tioPtyFdGet(2), -1);
}

} // namespace
} // namespace korva::test
