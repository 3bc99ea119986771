#include "foundation/time/clock.h"

#include "foundation/support/guards.h"
#include "foundation/support/output.h"
#include "foundation/system/debug.h"
#include "foundation/time/board_clock.h"
#include "foundation/upcalls.h"
#include "os/clock.h"
#include "os/io.h"

namespace korva {
namespace {

constexpr int kMillisecondsPerSecond = 1000;
constexpr int kNanosecondsPerMillisecond = 1'000'000;

Moment readClock(std::uint32_t* ticks)
{
    os::TimeSpec now{};
    os::clock_gettime_and_ticks(&now, ticks);
    return Moment::fromEpochMilliseconds(now.seconds * kMillisecondsPerSecond +
                                         now.nanoseconds / kNanosecondsPerMillisecond);
}

template <typename Milliseconds>
p2vStatus handOut(const Moment& moment, Date* date, Time* time, Milliseconds* milliseconds)
{
    setOutput(date, moment.date);
    setOutput(time, moment.time);
    setOutput(milliseconds, moment.milliseconds);
    return p2vStatus::ok;
}

} // namespace

Moment currentMoment()
{
    std::uint32_t ticks = 0;
    return readClock(&ticks);
}

p2vStatus get_t(Date* date, Time* time, std::uint32_t* milliseconds)
{
    return handOut(currentMoment(), date, time, milliseconds);
}

p2vStatus get_t_isr(Date* date, Time* time, std::uint32_t* milliseconds)
{
    // Local time is UTC here.
    return get_t(date, time, milliseconds);
}

p2vStatus atomic_get_t_and_ticks(Date* date, Time* time, std::uint32_t* milliseconds, std::uint32_t* ticks)
{
    return handOut(readClock(ticks), date, time, milliseconds);
}

p2vStatus _set_t(Date date, Time time, std::uint32_t milliseconds)
{
    // As the kernel refuses a time whose fraction is a second or more.
    if (milliseconds >= kMillisecondsPerSecond)
        return p2vStatus::failed;
    const std::int64_t count = Moment{date, time, milliseconds}.epochMilliseconds();
    const os::TimeSpec wanted{count / kMillisecondsPerSecond,
                              static_cast<std::int32_t>(count % kMillisecondsPerSecond * kNanosecondsPerMillisecond)};
    if (os::clock_settime(wanted) != os::kOk) {
        if (korvaDbg & kDebugExecutive)
            os::puts("set_t: clock_settime() fails");
        return p2vStatus::failed;
    }
    scheduleBoardClockUpdate();
    return p2vStatus::ok;
}

void time_adjust(std::int32_t delta)
{
    const InterruptsOff sameInstant;
    const Moment now = currentMoment();
    time_adjust_NoInts(delta, now.date, now.time, now.milliseconds);
}

p2vStatus time_adjust_NoInts(std::int32_t delta, Date date, Time time, std::uint32_t milliseconds)
{
    if (delta == 0)
        return p2vStatus::ok;
    const Moment shifted = Moment{date, time, milliseconds}.shifted(delta);
    return _set_t(shifted.date, shifted.time, shifted.milliseconds);
}

std::uint32_t rtc_counter()
{
    return korvaTickGet();
}

void convert_counter(std::uint32_t counter, Date* date, Time* time, std::uint16_t* milliseconds)
{
    std::uint32_t ticks = 0;
    const Moment now = readClock(&ticks);
    handOut(now.shifted(static_cast<std::int32_t>(counter - ticks)), date, time, milliseconds);
}

} // namespace korva
