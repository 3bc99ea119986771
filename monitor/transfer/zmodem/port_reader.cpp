#include "monitor/transfer/zmodem/port_reader.h"

#include "foundation/executive/process.h"
#include "monitor/frame.h"
#include "os/tty.h"

#include <algorithm>

namespace korva::zmodem {
namespace {

constexpr int kPriority = 200;
/// As much as a read from the port may bring. Large, since a read costs far more than its bytes.
constexpr std::uint32_t kBlock = 4096;
/// While the reads bring fewer bytes than this, the port is left to fill up between them: for as many ticks as the
/// quotient of the next number and the baud rate, which is the time of about 128 bytes.
constexpr int kTrickle = 32;
constexpr int kPauseAtOneBaud = 1'267'200;
/// A few short reads are only the end of a burst, or a header.
constexpr int kShortReadsBeforePause = 16;
constexpr int kDefaultBaudRate = 9600;

/// Only the process moves the head, and only the receiver the tail. Both count on, and wrap.
struct Ring {
    std::array<std::uint8_t, 65536> zrbuf;
    std::uint32_t nzhead;
    std::uint32_t nztail;
    os::SemId arrived;
    os::SemId taken;
    Pid process;

    [[nodiscard]] std::uint32_t used() const { return nzhead - nztail; }
    /// At most `length` bytes from a position on, up to the end of the storage.
    std::span<std::uint8_t> run(std::uint32_t position, std::size_t length)
    {
        const auto rest = std::span(zrbuf).subspan(position % zrbuf.size());
        return rest.first(std::min(length, rest.size()));
    }
} ring;

void J697_Zmodem_Readthread(const StartArguments& arguments)
{
    const auto fd = static_cast<int>(arguments[0]);
    int baudRate = kDefaultBaudRate;
    os::ioctl(fd, os::kSioBaudGet, &baudRate);

    for (int shortReads = 0;;) {
        while (ring.zrbuf.size() - ring.used() < kBlock)
            os::semTake(ring.taken, os::kWaitForever);
        const std::span<std::uint8_t> room = ring.run(ring.nzhead, kBlock);
        const int count = os::read(fd, room.data(), room.size());
        if (count < 0)
            return;
        ring.nzhead += count;
        os::semGive(ring.arrived);
        shortReads = count < kTrickle ? shortReads + 1 : 0;
        if (shortReads >= kShortReadsBeforePause)
            pause_p(kPauseAtOneBaud / std::max(baudRate, 1));
    }
}

Pid J685_Spawn_Zmodem_Readthread(int fd)
{
    const StartBlock arguments = startBlock(fd);
    Pid pid{};
    if (spawn_p(genApplID_p('A', kMonitorApplication, 'S', 0), 0, kPriority, kWorkerStacks, &arguments, &pid) !=
        p2vStatus::ok) {
        os::puts("RZ: spawn_p J697_Zmodem_Readthread failed");
        return Pid::none;
    }
    if (activate_p(pid, J697_Zmodem_Readthread) == p2vStatus::ok)
        return pid;
    os::puts("RZ: activate_p J697_Zmodem_Readthread failed");
    delete_p(pid);
    return Pid::none;
}

} // namespace

PortReader::PortReader(int fd)
{
    ring.nzhead = ring.nztail = 0;
    ring.arrived = os::semBCreate(os::Queueing::fifo, os::SemState::empty);
    ring.taken = os::semBCreate(os::Queueing::fifo, os::SemState::empty);
    ring.process = J685_Spawn_Zmodem_Readthread(fd);
}

PortReader::~PortReader()
{
    if (*this)
        delete_p(ring.process);
    os::semDelete(ring.arrived);
    os::semDelete(ring.taken);
}

PortReader::operator bool() const
{
    return ring.process != Pid::none;
}

bool PortReader::await(int ticks)
{
    while (ring.used() == 0) {
        if (os::semTake(ring.arrived, ticks) != os::kOk)
            return false;
    }
    return true;
}

std::span<const std::uint8_t> PortReader::take(std::span<std::uint8_t> buffer)
{
    const auto waiting = ring.run(ring.nztail, std::min<std::size_t>(buffer.size(), ring.used()));
    std::ranges::copy(waiting, buffer.begin());
    ring.nztail += waiting.size();
    // Only once there is room for a good run of reads.
    if (ring.used() < ring.zrbuf.size() / 2)
        os::semGive(ring.taken);
    return buffer.first(waiting.size());
}

void PortReader::discard()
{
    ring.nztail = ring.nzhead;
    os::semGive(ring.taken);
}

} // namespace korva::zmodem
