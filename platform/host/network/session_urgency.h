/// How urgent the task that serves a logged-in SSH session is: before the applications' processes for a share of the
/// processor and of the keys, behind them for whatever it spends beyond that.
#pragma once

#include "os/kernel.h"
#include "platform/host/board/watchdog.h"
#include "platform/host/kernel/scheduler.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace host {

/// A session's keys and output go before every application process that the watchdog leaves time to run, as the
/// console's do, so that an engineer can look at one that runs away. Still after the watchdog's service itself: the
/// task also reads whatever else a logged-in client sends.
constexpr int kRelayPriority = kWatchdogServicePriority + 1;

/// Each share is a credit that grows with time up to one window's worth: a quarter of the processor, and the keys of
/// a 115,200-baud serial line, since the session's shell or menus, more urgent still, then work on them. What the
/// task spends beyond it, in a long key exchange say, or what a client that floods the server with keys sends beyond
/// it, is paid back behind the applications, and never more than a second's worth.
class SessionUrgency {
public:
    /// Made in the task that it governs, when its connection is accepted: what the task spends from then on counts.
    SessionUrgency() = default;

    /// After each turn of the task's work, with the keys that it passed to the session. Until the session has
    /// started, the task stays behind the applications, and the credit only counts what it spends.
    void update(bool sessionStarted, std::size_t keys);

private:
    /// In each tenth of a second.
    static constexpr std::chrono::microseconds kUrgentShare = std::chrono::milliseconds(25);
    static constexpr std::int64_t kUrgentKeys = 1024;

    os::TaskId task_ = os::taskIdSelf();
    std::chrono::microseconds last_ = uptime();
    std::chrono::microseconds usedBefore_ = ownProcessorTime();
    std::chrono::microseconds time_ = kUrgentShare;
    std::int64_t keys_ = kUrgentKeys;
    /// Kept on the heap: should the task be deleted, it outlives the task's stack, and then raises no task.
    std::shared_ptr<Alarm> raise_ = std::make_shared<Alarm>();
};

} // namespace host
