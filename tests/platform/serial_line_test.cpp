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
#include <unistd.h>

namespace korva::test {
namespace {

using namespace std::literals;

/// A port on a pseudo terminal, and the far end of that terminal.
struct PortOnPseudoTerminal {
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
        port.attach(nullptr);
        ::close(farEnd);
        ::close(master);
    }

    /// What has reached the far end, read by read.
    std::vector<std::string> arrived() const
    {
        std::vector<std::string> reads;
        std::array<char, 4096> buffer{};
        for (ssize_t length = 0; (length = ::read(farEnd, buffer.data(), buffer.size())) > 0;)
            reads.emplace_back(buffer.data(), length);
        return reads;
    }

    int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    int farEnd = -1;
    host::SerialPort port{5};
    std::unique_ptr<host::HostLine> line = host::makePseudoTerminalLine(port, master);
};

TEST(SerialLine, WhoAsksWhetherTheOutputHasGoneFindsItHandedOver)
{
    PortOnPseudoTerminal pair;
    for (const int request : {os::kFioNwrite, os::kSioTxEmpty}) {
        pair.port.putOutput("press a key");
        int unsent = -1;
        const int answer = pair.port.ioctl(request, reinterpret_cast<std::intptr_t>(&unsent));
        EXPECT_EQ(request == os::kFioNwrite ? unsent : answer, request == os::kFioNwrite ? 0 : 1);
        EXPECT_EQ(pair.arrived(), std::vector{"press a key"s});
    }
}

TEST(SerialLine, FlowControlAloneLeavesAtTheNextTickAndAnAnswerAtOnce)
{
    PortOnPseudoTerminal pair;
    pair.port.putOutput("\x11");
    pair.port.putOutput("\x11");
    host::serveHostFds(std::chrono::microseconds::zero());
    EXPECT_TRUE(pair.arrived().empty());
    os::taskDelay(1);
    EXPECT_EQ(pair.arrived(), std::vector{"\x11\x11"s});

    // An XON that a header follows goes with it.
    pair.port.putOutput("\x11");
    pair.port.putOutput("**\x18"
                        "B0300000000f1ea\r\n");
    host::serveHostFds(std::chrono::microseconds::zero());
    EXPECT_EQ(pair.arrived(), std::vector{"\x11**\x18"
                                          "B0300000000f1ea\r\n"s});
}

} // namespace
} // namespace korva::test
