#include "platform/host/serial/host_line.h"

#include <poll.h>
#include <unistd.h>
#include <utility>

namespace host {
namespace {

constexpr std::size_t kMostHeldInput = 64 * 1024;
constexpr int kDrainPatienceMs = 1000;

bool wouldBlock()
{
    return errno == EAGAIN || errno == EINTR;
}

/// XON and XOFF, such as a receiver sends after each streamed subpacket: the far end answers none of them.
bool onlyFlowControl(std::string_view bytes)
{
    return bytes.find_first_not_of("\x11\x13") == std::string_view::npos;
}

} // namespace

std::size_t HostLine::send(std::string_view bytes)
{
    // As a UART's transmitter, the line takes what the port queued when the board next serves its devices: characters
    // written one at a time leave together, not as a host write each. Flow control alone waits for the next tick, 11
    // character times at 115,200 baud: nobody waits on it, and a run of it then leaves in one write.
    if (!serving_) {
        if (!onlyFlowControl(bytes)) {
            outputWanted_ = true;
            updateWatches();
        } else if (!outputWanted_ && !nextTick_.running()) {
            nextTick_.start(1, [this] { handOverNow(); });
        }
        return 0;
    }
    const ssize_t written = ::write(outputFd_, bytes.data(), bytes.size());
    const std::size_t sent = written >= 0 ? written : wouldBlock() ? 0 : bytes.size();
    outputBlocked_ = sent < bytes.size();
    updateWatches();
    return sent;
}

void HostLine::transmitNow()
{
    const bool nested = std::exchange(serving_, true);
    port_.transmit();
    serving_ = nested;
}

void HostLine::handOver()
{
    if (outputWanted_ || nextTick_.running())
        handOverNow();
}

void HostLine::handOverNow()
{
    outputWanted_ = false;
    nextTick_.cancel();
    transmitNow();
    updateWatches();
}

void HostLine::drain()
{
    // The board's clock has stopped, and with it the line's pace.
    port_.stopPacing();
    for (std::size_t before = 0; port_.unsent() > 0 && port_.unsent() != before;) {
        before = port_.unsent();
        pollfd room{outputFd_, POLLOUT, 0};
        ::poll(&room, 1, kDrainPatienceMs);
        transmitNow();
    }
}

void HostLine::resume()
{
    deliver();
}

void HostLine::dropHeldInput()
{
    held_.clear();
    updateWatches();
}

void HostLine::listen(bool listening)
{
    listening_ = listening;
    updateWatches();
}

void HostLine::holdInput(bool holding)
{
    if (std::exchange(holding_, holding) && !holding)
        resume();
}

bool HostLine::readInput()
{
    std::array<char, 8192> buffer;
    const ssize_t length = ::read(inputFd_, buffer.data(), buffer.size());
    if (length > 0) {
        const std::string_view bytes(buffer.data(), length);
        arrived(bytes);
        held_ += bytes;
        deliver();
    } else if (length == 0 || !wouldBlock()) {
        listen(false);
        inputEnded();
    }
    return length > 0;
}

void HostLine::deliver()
{
    if (!holding_ && !held_.empty()) {
        // Taken out first: a key hook may flush the port, and with it what is held.
        const std::string bytes = std::exchange(held_, {});
        held_ = bytes.substr(port_.receive(bytes));
    }
    updateWatches();
}

void HostLine::serve(int fd, short events)
{
    if (fd == inputFd_ && listening_ && (events & ~POLLOUT) != 0)
        readInput();
    if (fd == outputFd_ && (outputBlocked_ || outputWanted_)) {
        outputBlocked_ = outputWanted_ = false;
        transmitNow();
    }
    updateWatches();
}

void HostLine::updateWatches()
{
    const auto update = [this](int fd, short& watched, short wanted) {
        if (std::exchange(watched, wanted) == wanted)
            return;
        if (wanted == 0)
            unwatchHostFd(fd);
        else
            watchHostFd(fd, wanted, [this, fd](short events) { serve(fd, events); });
    };
    const short input = listening_ && held_.size() < kMostHeldInput ? POLLIN : 0;
    const short output = outputBlocked_ || outputWanted_ ? POLLOUT : 0;
    if (inputFd_ == outputFd_) {
        update(inputFd_, watchedInput_, static_cast<short>(input | output));
    } else {
        update(inputFd_, watchedInput_, input);
        update(outputFd_, watchedOutput_, output);
    }
}

} // namespace host
