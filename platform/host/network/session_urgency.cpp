#include "platform/host/network/session_urgency.h"

#include "platform/host/network/ssh_connection.h"

#include <algorithm>

namespace host {
namespace {

using namespace std::chrono_literals;

constexpr auto kShareWindow = 100ms;
/// What the task spent while the applications were idle is paid back within a second, once they are busy.
constexpr int kPaybackWindows = 10;
constexpr std::chrono::microseconds kWindow = kShareWindow;

} // namespace

void SessionUrgency::update(bool sessionStarted, std::size_t keys)
{
    const auto now = uptime();
    const auto used = ownProcessorTime();
    const auto elapsed = now - last_;
    constexpr auto kShares = kShareWindow / kUrgentShare;
    time_ = std::clamp<std::chrono::microseconds>(time_ + elapsed / kShares - (used - usedBefore_),
                                                  -kUrgentShare * kPaybackWindows, kUrgentShare);
    keys_ = std::clamp(keys_ + elapsed.count() * kUrgentKeys / kWindow.count() - static_cast<std::int64_t>(keys),
                       -kUrgentKeys * kPaybackWindows, kUrgentKeys);
    last_ = now;
    usedBefore_ = used;

    const bool urgent = sessionStarted && time_.count() > 0 && keys_ > 0;
    // Behind the applications, the task might never have a turn to see that its credit has come back: the alarm
    // raises it once the debt is paid, also when the session started in debt and so was never raised before.
    if (sessionStarted && !urgent) {
        const auto owed = std::max(-time_ * kShares, std::chrono::microseconds(-keys_ * kWindow.count() / kUrgentKeys));
        const auto ticks = std::chrono::ceil<std::chrono::milliseconds>(owed).count() + 1;
        raise_->start(ticks, [task = task_] { os::taskPrioritySet(task, kRelayPriority); });
    }
    const int wanted = urgent ? kRelayPriority : kConnectionPriority;
    if (int priority = 0; os::taskPriorityGet(task_, &priority) != os::kOk || priority != wanted)
        os::taskPrioritySet(task_, wanted);
}

} // namespace host
