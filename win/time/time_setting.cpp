/*
 * Changes the clock and tells the applications about it. `set_t` checks and stamps a request and
 * queues it; `Q926_set_time_proc` takes it, has `setClock` apply it, and sends an event if the
 * clock was changed. `win_adjust_time` instead applies a relative change in the caller's own
 * context and sends the same event, while `adjust_local_time` applies such a change without
 * sending one. The exchange id and the correction filter are the state kept between calls.
 */
#include "win/time/time_setting.h"

#include "foundation/time/clock.h"
#include "korva8360/time_base.h"
#include "win/events/distribution.h"
#include "win/handlers.h"
#include "win/master/master.h"
#include "win/processes.h"

#include <cstdlib>

namespace korva {

// Stays `Xid::none` until `Q926_set_time_proc` has created the exchange into which `set_t` puts
// its requests.
Xid Q926_Set_X_Xid = Xid::none;

namespace win {
namespace {

constexpr int kFirstYear = 1970; ///< Of the kernel's clock.
constexpr int kLastYear = 9999;
constexpr int kLastHour = 23;
constexpr std::uint32_t kLastMillisecond = 999;

constexpr std::int32_t kSecond = 1000;
constexpr std::int32_t kMinute = 60 * kSecond;
constexpr std::int32_t kHour = 60 * kMinute;

enum class Origin : std::uint16_t { task = 4, interrupt = 5 };

// Travels as the raw bytes of an executive message, so its size has to match exactly.
struct win_set_time_request {
    std::array<be32, 2> zero;
    be16 milliseconds;
    BigEndian<Origin> origin;
    Time time;
    Date date;
    be32 stamp; ///< The millisecond counter when it was made.
};
static_assert(sizeof(win_set_time_request) == sizeof(p2vMsg));

/// The sizes of the last two corrections that were refused.
struct CorrectionFilter {
    // Below every possible size, so an empty place cannot help a correction to be accepted.
    static constexpr std::int64_t kNone = -1;

    std::int64_t last = kNone;
    std::int64_t beforeLast = kNone;
} filter;

/// Where a shift would take the clock; nothing beyond the years that `set_t` takes, which the board's own clock cannot
/// hold either.
std::optional<Moment> shiftWithinYears(const Moment& from, std::int64_t by)
{
    // Summed in 64 bits and compared before conversion. The upper bound is exclusive, so the last
    // millisecond of 9999 still passes.
    const std::int64_t wanted = from.epochMilliseconds() + by;
    const bool within = wanted >= Moment{{kFirstYear, 1, 1}}.epochMilliseconds() &&
                        wanted < Moment{{kLastYear + 1, 1, 1}}.epochMilliseconds();
    return within ? std::optional(Moment::fromEpochMilliseconds(wanted)) : std::nullopt;
}

/// Nothing when the clock was left as it is.
std::optional<win_time_change> setClock(win_set_time_request request)
{
    // The correction is relative to the time read here, so no interrupt may come between reading
    // the clock and shifting it.
    const InterruptsOff exact;
    Moment now{};
    std::uint32_t counter = 0;
    atomic_get_t_and_ticks(&now.date, &now.time, &now.milliseconds, &counter);

    // The two counters are read at different instants, so the request can seem to come from just ahead.
    const std::int32_t elapsed = std::max(0, static_cast<std::int32_t>(counter - request.stamp));
    // Moves the requested time on by the time the request has waited. For 10:00:05.000 stamped at
    // 1000 and handled at 1250, with the clock at 10:00:04.000, the correction is 1000 + 250 =
    // 1250.
    std::uint32_t milliseconds = request.milliseconds;
    q926_time_diff(elapsed, &request.time, &milliseconds);
    const std::int32_t correction = timecmp(request.time, milliseconds, now.time, now.milliseconds);
    // The origin is tested first, so requests from tasks neither consult the filter nor change it.
    if (request.origin == Origin::interrupt && !Q926_good_delta(correction))
        return std::nullopt;
    // A request made in the last moments of the year 9999 can be carried past it by its wait.
    if (!shiftWithinYears({request.date, now.time, now.milliseconds}, correction))
        return std::nullopt;

    // `timecmp` knows nothing of dates, so the requested date is set first with the present time
    // of day, and the shift then starts from there. That lets it carry over midnight into the
    // right day.
    if (request.date != now.date && _set_t(request.date, now.time, now.milliseconds) != p2vStatus::ok)
        return std::nullopt;
    if (time_adjust_NoInts(correction, request.date, now.time, now.milliseconds) != p2vStatus::ok)
        return std::nullopt;
    return win_time_change{correction, date_diff(now.date, request.date), now.time};
}

/// The new date and the shift are set at once, so that a shift that the clock cannot take leaves the date alone too.
p2vStatus adjustClock(const win_time_change& change)
{
    const InterruptsOff sameInstant;
    const Moment now = currentMoment();
    const Date date = change.dateChange != Date{} ? date_adjust(now.date, change.dateChange) : now.date;
    const auto wanted = shiftWithinYears({date, now.time, now.milliseconds}, change.milliseconds);
    if (!wanted)
        return p2vStatus::failed;
    // A change that leads to the same moment succeeds without writing the clock.
    return *wanted == now ? p2vStatus::ok : _set_t(wanted->date, wanted->time, wanted->milliseconds);
}

} // namespace

bool Q926_good_delta(std::int32_t milliseconds)
{
    // Widened first, because the lowest 32-bit value has no positive counterpart. The sign is
    // dropped, so a correction forward and one back are compared by size alone.
    const std::int64_t size = std::abs(std::int64_t{milliseconds});
    // Sizes 500, 400, 400: the first two are refused, and the third is accepted because neither of
    // them is smaller. With 500, 400, 450 the third is refused, since 400 is below 450.
    const bool accepted = size <= 1 || (filter.last >= size && filter.beforeLast >= size);
    // An accepted correction empties the filter. A size of 0 is accepted too but is recorded, so
    // it counts against larger ones that follow.
    filter = accepted && size > 0 ? CorrectionFilter{} : CorrectionFilter{size, filter.last};
    return accepted;
}

std::int32_t timecmp(Time a, std::uint32_t millisecondsA, Time b, std::uint32_t millisecondsB)
{
    // The milliseconds are subtracted unsigned and then read as signed: 200 - 900 gives -700.
    return (a.hour - b.hour) * kHour + (a.minute - b.minute) * kMinute + (a.second - b.second) * kSecond +
           static_cast<std::int32_t>(millisecondsA - millisecondsB);
}

// 3,725,250 ms adds 1 hour, 2 minutes, 5 seconds and 250 ms. A field may end up past its range,
// such as 64 seconds, which `timecmp` copes with.
void q926_time_diff(std::uint32_t elapsed, Time* time, std::uint32_t* milliseconds)
{
    time->hour += elapsed / kHour;
    time->minute += elapsed % kHour / kMinute;
    time->second += elapsed % kMinute / kSecond;
    *milliseconds += elapsed % kSecond;
}

// The result is a difference, not a calendar date: from month 12 to month 1 it holds 245, which is
// -11 in a byte. `date_adjust` wraps back, as 12 + 245 gives 1.
Date date_diff(Date a, Date b)
{
    return {static_cast<std::uint16_t>(b.year - a.year), static_cast<std::uint8_t>(b.month - a.month),
            static_cast<std::uint8_t>(b.day - a.day)};
}

Date date_adjust(Date a, Date b)
{
    // Negates B by taking it from zero, then subtracts that from A, which amounts to A + B.
    return date_diff(date_diff(b, Date{}), a);
}

void Q926_set_time_proc(const StartArguments&)
{
    Xid requests{};
    if (create_x("SETX", kExchangeLimited, 1, &requests) != p2vStatus::ok)
        suspendForGood();
    // Published before the wait for WIN's blocks, so an early request can already be queued and is
    // handled once the node is known.
    Q926_Set_X_Xid = requests;
    const Node node = awaitNode(1);

    for (p2vMsg message; req_x(requests, &message, kWait, kNoTimeLimit) == p2vStatus::ok;) {
        const auto request = fromMessage<win_set_time_request>(message);
        if (request.origin != Origin::task && request.origin != Origin::interrupt)
            continue;
        // A refused request leaves the clock alone and raises no event.
        if (auto change = setClock(request))
            win_send_event(node, kTimeSetEvent, &*change);
    }
}

win_result win_adjust_time(win_handle& handle, win_code, win_time_change& change)
{
    const Node node = nodeOf(handle);
    const Moment now = currentMoment();
    // Overwrites whatever the caller supplied, since the event must carry the time of day before
    // the change. In service mode the clock itself is not touched.
    change.before = now.time;
    if (node.local.serviceMode != 0)
        return kInServiceMode;

    if (adjustClock(change) != p2vStatus::ok)
        return kBadArguments;
    return win_send_event(node, kTimeSetEvent, &change);
}

// Applies the change to this node's own reading of the clock. A shift beyond the permitted years
// is dropped without a report.
void adjust_local_time(const win_time_change& change)
{
    const InterruptsOff exact;
    Moment now = currentMoment();
    now.date = date_adjust(now.date, change.dateChange);
    if (change.before.hour == kLastHour && now.time.hour == 0)
        add_days_to_date(&now.date, 1);
    if (const auto wanted = shiftWithinYears(now, change.milliseconds))
        _set_t(wanted->date, wanted->time, wanted->milliseconds);
}

} // namespace win

int set_t(Date date, Time time, std::uint32_t milliseconds)
{
    using namespace win;
    // Decides which counter gives the stamp and, through the origin, whether the correction has to
    // pass the filter.
    const bool interrupt = os::intContext();
    const auto stamp = interrupt ? static_cast<std::uint32_t>(isr_korvaTickGetUsec() / 1000) : rtc_counter();
    if (date.year > kLastYear || !date.valid())
        return kBadDate;
    if (!time.valid() || milliseconds > kLastMillisecond)
        return kBadTime;
    if (date.year < kFirstYear)
        return kClockNotSet;

    const win_set_time_request request{
        {}, static_cast<std::uint16_t>(milliseconds), interrupt ? Origin::interrupt : Origin::task, time, date, stamp};
    // A result of 0 means that the request is queued; the clock changes later, if at all.
    return jam_x(Q926_Set_X_Xid, toMessage(request)) == p2vStatus::ok ? 0 : kClockNotSet;
}

} // namespace korva
