/*
 * Checks when output leaves a serial port and when the port says that it has left. A port is
 * attached to one side of a pseudo terminal, and the test reads the other side. taskDelay moves
 * the board's clock, while serveHostFds with a zero wait handles the host's descriptors without
 * moving it. That lets the tests place each check a tick before or after the moment worked out
 * from the baud rate and the character format.
 */
#include "os/serial.h"
#include "os/tty.h"
#include "platform/host/kernel/task.h"
#include "platform/host/serial/host_line.h"
#include "tests/support/kernel.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <tuple>
#include <unistd.h>

namespace korva::test {
namespace {

using namespace std::literals;

/// A port on a pseudo terminal, and the far end of that terminal.
struct PortOnPseudoTerminal {
    // The terminal must be granted and unlocked before its far end can be opened. By then the
    // members below have been initialized.
    PortOnPseudoTerminal()
    {
        grantpt(master);
        unlockpt(master);
        farEnd = ::open(ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
        host::resetPseudoTerminal(master);
        port.attach(line.get());
        port.open(true);
    }
    ~PortOnPseudoTerminal()
    {
        port.close(true);
        // The port was given a plain pointer to the line, so it is detached before the descriptors
        // close and the line is destroyed.
        port.attach(nullptr);
        ::close(farEnd);
        ::close(master);
    }

    /// What has reached the far end, read by read.
    std::vector<std::string> arrived() const
    {
        std::vector<std::string> reads;
        std::array<char, 4096> buffer{};
        // The far end does not block: with nothing waiting, read returns -1 and the loop ends.
        for (ssize_t length = 0; (length = ::read(farEnd, buffer.data(), buffer.size())) > 0;)
            reads.emplace_back(buffer.data(), length);
        return reads;
    }

    // The order of these members matters, because `line` is built from both the port and `master`.
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    int farEnd = -1;
    host::SerialPort port{5};
    std::unique_ptr<host::HostLine> line = host::makePseudoTerminalLine(port, master);
};

TEST(SerialLine, WhoAsksWhetherTheOutputHasGoneFindsItHandedOverAndTheTransmitterEmptyOnceItHasLeft)
{
    PortOnPseudoTerminal pair;
    pair.port.putOutput("press a key");
    int unsent = -1;
    // Counts what the port still holds, not what is still on its way along the line, so it is 0 at
    // once.
    EXPECT_EQ(pair.port.ioctl(os::kFioNwrite, reinterpret_cast<std::intptr_t>(&unsent)), os::kOk);
    EXPECT_EQ(unsent, 0);
    EXPECT_EQ(pair.arrived(), std::vector{"press a key"s});
    // The transmitter-empty request, and the line's and the UART's status: eleven characters take 11.5 ms at 9600 baud.
    const auto empty = [&] {
        os::LineStatus line{};
        std::uint8_t uart = 0;
        pair.port.ioctl(os::kSioLineStatusGet, reinterpret_cast<std::intptr_t>(&line));
        pair.port.ioctl(os::kSioUartStatusGet, reinterpret_cast<std::intptr_t>(&uart));
        return std::tuple(pair.port.ioctl(os::kSioTxEmpty, 0), line.detail[1] & os::kTransmitterEmpty, uart & 0x60);
    };
    EXPECT_EQ(empty(), std::tuple(0, 0, 0));
    // One tick short of the 11.5 ms. The next tick passes it, and all three answers must change
    // together.
    os::taskDelay(11);
    EXPECT_EQ(empty(), std::tuple(0, 0, 0));
    os::taskDelay(1);
    EXPECT_EQ(empty(), std::tuple(1, os::kTransmitterEmpty, 0x60));
}

TEST(SerialLine, FlowControlAloneLeavesAtTheNextTickAndAnAnswerAtOnce)
{
    PortOnPseudoTerminal pair;
    pair.port.ioctl(os::kFioBaudRate, 115200);
    pair.port.putOutput("\x11");
    pair.port.putOutput("\x11");
    // Handles the host side without letting a tick pass, which shows that the two characters are
    // being held back.
    host::serveHostFds(std::chrono::microseconds::zero());
    EXPECT_TRUE(pair.arrived().empty());
    os::taskDelay(1);
    EXPECT_EQ(pair.arrived(), std::vector{"\x11\x11"s});

    // An XON that a header follows goes with it.
    pair.port.putOutput("\x11");
    // The literal is split because the hex escape would otherwise take the B and the digits after
    // it as its own.
    pair.port.putOutput("**\x18"
                        "B0300000000f1ea\r\n");
    host::serveHostFds(std::chrono::microseconds::zero());
    EXPECT_EQ(pair.arrived(), std::vector{"\x11**\x18"
                                          "B0300000000f1ea\r\n"s});
}

TEST(SerialLine, OutputLeavesNoFasterThanTheLineSettingsAllow)
{
    struct Case {
        int baud;
        int format;
        std::size_t characters;
        int milliseconds; ///< On the board's clock.
    };
    // A start bit, 8 data bits and a stop bit make 10 bits: 960 characters at 9600 baud take 1000
    // ms.
    const int eightNone = os::kLocalLine | os::kReceiverOn | os::dataBitsOption(8);
    // A start bit, 7 data bits, parity and two stop bits make 11 bits, so the same 960 characters
    // take 1100 ms.
    const int sevenEvenTwo =
        os::kLocalLine | os::kReceiverOn | os::dataBitsOption(7) | os::kParityOn | os::kTwoStopBits;
    for (const auto& [baud, format, characters, milliseconds] : {
             Case{9600, eightNone, 960, 1000},
             Case{9600, sevenEvenTwo, 960, 1100},
             Case{115200, eightNone, 11520, 1000},
         }) {
        PortOnPseudoTerminal pair;
        pair.port.ioctl(os::kFioBaudRate, baud);
        pair.port.ioctl(os::kSioHwOptsSet, format);
        const std::string text(characters, 'x');
        const auto start = host::uptime() / 1ms;
        ASSERT_EQ(pair.port.putOutput(text), characters);
        std::size_t arrived = 0;
        std::int64_t ticks = 0;
        // The limit of ten seconds makes a stalled line fail the test rather than hang it.
        while (arrived < characters && ticks < 10'000) {
            os::taskDelay(1);
            host::serveHostFds(std::chrono::microseconds::zero());
            for (const std::string& read : pair.arrived())
                arrived += read.size();
            ticks = host::uptime() / 1ms - start;
        }
        EXPECT_EQ(arrived, characters);
        // The last characters leave from the transmitter's queue, which is kept a few milliseconds ahead of the line.
        EXPECT_GE(ticks, milliseconds - 20) << baud << " baud";
        EXPECT_LE(ticks, milliseconds + 2) << baud << " baud";
    }
}

TEST(SerialLine, WhatFollowsTheLastCharacterBeforeItHasLeftKeepsTheLineKeyedAndTheTransmitterBusy)
{
    PortOnPseudoTerminal pair;
    pair.port.ioctl(os::kSioFlagsSet, os::kSioUseRts);
    const os::SerialTimers timers{0, 0, 1};
    pair.port.ioctl(os::kSioTimersSet, reinterpret_cast<std::intptr_t>(&timers));
    os::SemId empty = os::SemId::none;
    // This semaphore is given when the transmitter has run empty, so a take without waiting tells
    // whether that has happened.
    pair.port.ioctl(os::kSioTxDoneSemGet, reinterpret_cast<std::intptr_t>(&empty));
    const auto keyed = [&] {
        os::LineStatus status{};
        pair.port.ioctl(os::kSioLineStatusGet, reinterpret_cast<std::intptr_t>(&status));
        return (status.lines & os::kLineRts) != 0;
    };
    pair.port.ioctl(os::kSioRtsSet, 1);
    pair.port.putOutput("a");
    // Sends the a on its way. The rest follows before it has left, and an end reckoned from the a
    // alone would come after about 1 ms.
    host::serveHostFds(std::chrono::microseconds::zero());
    // At 9600 baud the 101 characters take 105.2 ms.
    pair.port.putOutput(std::string(100, 'x'));
    os::taskDelay(60);
    EXPECT_TRUE(keyed());
    EXPECT_EQ(os::semTake(empty, os::kNoWait), os::kError);
    // Now 106 ms have passed, just over the 105.2. The transmitter is empty, but the line is still
    // keyed for a while.
    os::taskDelay(46);
    EXPECT_EQ(os::semTake(empty, os::kNoWait), os::kOk);
    EXPECT_TRUE(keyed());
    os::taskDelay(30);
    // The line is released without a further request from the test.
    EXPECT_FALSE(keyed());
}

TEST(SerialLine, AFlushedTransmitterRunsEmptyOnceWhatItHadQueuedHasLeft)
{
    // Each kind of flush gets a fresh port, so no semaphore or queue carries over from the round
    // before.
    for (const int flush : {os::kSioTxFlush, os::kFioWflush, os::kFioFlush}) {
        PortOnPseudoTerminal pair;
        os::SemId empty = os::SemId::none;
        pair.port.ioctl(os::kSioTxDoneSemGet, reinterpret_cast<std::intptr_t>(&empty));
        // At 9600 baud, 2000 characters take two seconds: a tenth of a second into them, the rest is dropped.
        pair.port.putOutput(std::string(2000, 'x'));
        os::taskDelay(100);
        pair.port.ioctl(flush, 0);
        // The flush drops what was waiting but gives no signal itself: characters already in the
        // transmitter are still leaving.
        EXPECT_EQ(os::semTake(empty, os::kNoWait), os::kError);
        os::taskDelay(20);
        EXPECT_EQ(os::semTake(empty, os::kNoWait), os::kOk) << flush;
        EXPECT_EQ(pair.port.ioctl(os::kSioTxEmpty, 0), 1);
    }
}

} // namespace
} // namespace korva::test
