#include "korva8360/time_base.h"

#include "foundation/support/guards.h"
#include "os/fpga.h"

namespace korva {
namespace {

constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;
constexpr std::int64_t kMicrosecondsPerMillisecond = 1000;

os::SemId korvaTickGetUsecMutex{};

} // namespace

std::int64_t isr_korvaTickGetUsec()
{
    std::uint32_t microseconds = 0;
    std::uint32_t seconds = 0;
    // In this order: reading the microseconds latches the seconds.
    const InterruptsOff sameInstant;
    os::qfxFpgaSysTimeUsGet(&microseconds);
    os::qfxFpgaSysTimeGet(&seconds);
    return seconds * kMicrosecondsPerSecond + microseconds;
}

std::int64_t korvaTickGetUsec()
{
    // So that the semaphore is created once, and no task is suspended or deleted while it holds it.
    const PreemptionOff undisturbed;
    if (korvaTickGetUsecMutex == os::SemId::none)
        korvaTickGetUsecMutex = os::semBCreate(os::Queueing::priority, os::SemState::full);
    const Holding reading(korvaTickGetUsecMutex);
    return isr_korvaTickGetUsec();
}

std::uint32_t korvaTickGet()
{
    return static_cast<std::uint32_t>(korvaTickGetUsec() / kMicrosecondsPerMillisecond);
}

} // namespace korva
