#include "platform/host/network/off_board.h"

#include "platform/host/network/host_fd.h"

#include <array>
#include <fcntl.h>
#include <poll.h>
#include <thread>

namespace host {

bool runOffBoard(std::function<void()> work)
{
    // The thread closes its end of the pipe when it is done.
    std::array<int, 2> ends{};
    if (pipe2(ends.data(), O_CLOEXEC) != 0)
        return false;
    const HostFd done(ends[0]);
    std::thread([work = std::move(work), end = ends[1]] {
        work();
        close(end);
    }).detach();

    constexpr int kPatienceTicks = 60 * kTicksPerSecond;
    while (!awaitHostFd(done.get(), POLLIN, kPatienceTicks)) {
    }
    return true;
}

} // namespace host
