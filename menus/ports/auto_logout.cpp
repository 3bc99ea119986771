#include "menus/ports/auto_logout.h"

#include "foundation/executive/events.h"
#include "foundation/support/guards.h"

#include <algorithm>
#include <utility>

namespace korva::menus {
namespace {

constexpr std::uint32_t kRestartEvent = 0x4000;
constexpr std::uint32_t kPeriodUnitTicks = 500;

} // namespace

void AutoLogout::start(int seconds)
{
    const PreemptionOff consistent;
    period = std::max(seconds, 0);
    expired = false;
    restarted = true;
    signal_v(process, kRestartEvent);
}

void q935_autolog_timer(const StartArguments& arguments)
{
    AutoLogout& timer = *fromAddress<AutoLogout>(arguments[0]);
    for (;;) {
        if (wait_v(kRestartEvent, kAnyEvent, timer.period * kPeriodUnitTicks, nullptr) != p2vStatus::timeout)
            continue;
        const PreemptionOff consistent;
        if (!std::exchange(timer.restarted, false)) {
            timer.expired = true;
            timer.period = 0;
        }
    }
}

} // namespace korva::menus
