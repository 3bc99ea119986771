/*
 * Waits for the host's descriptors on behalf of the tasks. Watches pair a descriptor with a
 * callback, and serveHostFds polls them all and calls back for those that are ready, while the
 * clock uses its timeout to sleep. awaitHostFd builds on this a wait that blocks just one task.
 */
#include "platform/host/kernel/task.h"

#include <poll.h>

using namespace std::chrono;

namespace host {
namespace {

struct Watch {
    short events;
    std::function<void(short)> callback;
};
// Never destroyed, since other objects end their watches as the program ends.
std::map<int, Watch>& watches = *new std::map<int, Watch>;

} // namespace

void watchHostFd(int fd, short events, std::function<void(short)> callback)
{
    // A descriptor has one watch at a time; a new one replaces the old.
    watches[fd] = {events, std::move(callback)};
}

void unwatchHostFd(int fd)
{
    watches.erase(fd);
}

bool awaitHostFd(int fd, short events, int timeoutTicks)
{
    // Shared with the watch, which outlives this call should the task be deleted.
    const auto ready = std::make_shared<WaitQueue>("the network");
    watchHostFd(fd, events, [fd, ready](short) {
        ready->wakeAll();
        unwatchHostFd(fd);
    });
    const bool signalled = ready->waitForOutside(timeoutTicks) == WaitQueue::Wake::signalled;
    if (!signalled)
        unwatchHostFd(fd);
    return signalled;
}

bool watchesHostFds()
{
    return !watches.empty();
}

bool serveHostFds(std::optional<microseconds> timeout)
{
    // A wait above zero goes on to ppoll even with nothing to watch, since it serves as the sleep
    // until the next alarm.
    if (watches.empty() && timeout == microseconds::zero())
        return false;

    std::vector<pollfd> fds;
    fds.reserve(watches.size());
    for (const auto& [fd, watch] : watches)
        fds.push_back({fd, watch.events, 0});
    const microseconds wait = timeout.value_or(microseconds::zero());
    const timespec limit{static_cast<time_t>(floor<seconds>(wait).count()),
                         static_cast<long>(nanoseconds(wait % seconds(1)).count())};
    if (ppoll(fds.data(), fds.size(), timeout ? &limit : nullptr, nullptr) <= 0)
        return false;

    for (const pollfd& polled : fds) {
        // Looked up again, since an earlier callback in this round may have ended the watch.
        const auto watch = watches.find(polled.fd);
        if (polled.revents == 0 || watch == watches.end())
            continue;
        // The callback may replace its own watch.
        const auto callback = watch->second.callback;
        // The descriptor is not open. Its watch would make every later ppoll return at once.
        if (polled.revents & POLLNVAL)
            watches.erase(watch);
        callback(polled.revents);
    }
    return true;
}

} // namespace host
