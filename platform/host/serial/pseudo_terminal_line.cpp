#include "platform/host/serial/host_line.h"

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace host {
namespace {

/// The host tells when a pseudo terminal is closed, but not when it is opened.
constexpr int kLookForPeerTicks = 20;

class PseudoTerminalLine : public HostLine {
public:
    PseudoTerminalLine(SerialPort& port, int master) : HostLine(port, master, master), master_(master) {}

    /// A peer that is there is looked for again only when it hangs up, and on the regular look.
    std::size_t send(std::string_view bytes) override
    {
        return present_ || lookForPeer() ? HostLine::send(bytes) : bytes.size();
    }

    void setInUse(bool inUse) override
    {
        inUse_ = inUse;
        if (inUse)
            keepLooking();
        else
            nextLook_.cancel();
        listen(inUse);
    }

    void inputWanted(bool /*waits*/) override { expectPeer(); }

private:
    void inputEnded() override { lookForPeer(); }

    void keepLooking()
    {
        lookForPeer();
        nextLook_.start(kLookForPeerTicks, [this] { keepLooking(); });
    }

    bool lookForPeer()
    {
        pollfd state{master_, POLLIN, 0};
        ::poll(&state, 1, 0);
        const bool present = (state.revents & POLLHUP) == 0;
        // One that has come and gone since the last look may have left something to read.
        listen(inUse_ && (present || (state.revents & POLLIN) != 0));

        // The next caller must not find this one's last screen.
        if (std::exchange(present_, present) && !present)
            resetPseudoTerminal(master_);

        termios settings{};
        const bool carrier = present && tcgetattr(master_, &settings) == 0 && cfgetospeed(&settings) != B0;
        port_.setFarEnd(present, carrier);
        return present;
    }

    int master_;
    bool inUse_ = false;
    bool present_ = false;
    Alarm nextLook_;
};

} // namespace

std::unique_ptr<HostLine> makePseudoTerminalLine(SerialPort& port, int master)
{
    return std::make_unique<PseudoTerminalLine>(port, master);
}

void resetPseudoTerminal(int master)
{
    const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (slave < 0)
        return;
    if (tcgetattr(slave, &settings) == 0) {
        cfmakeraw(&settings);
        cfsetspeed(&settings, B9600);
        tcsetattr(slave, TCSANOW, &settings);
    }
    tcflush(slave, TCIFLUSH);
    ::close(slave);
}

} // namespace host
