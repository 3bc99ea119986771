/*
 * Runs the timers of a node in one process that alone holds the queue. Callers take an id from a
 * message that circulates through one exchange and send their request through another. The process
 * waits for a request or the next expiry, runs what is due, then serves the request. Callbacks run
 * in that process, so a slow one delays the other timers.
 */
#include "foundation/time/clock.h"
#include "foundation/time/ticks.h"
#include "win/master/master.h"
#include "win/processes.h"
#include "win/time/timer_queue.h"

namespace korva {
namespace win {
namespace {

constexpr int kExchangeDepth = 10;
constexpr std::uint32_t kFirstEntries = 10;

p2vName requestExchangeName()
{
    return nameOf('T', 0);
}

/// Holds one message, with the next free id. Whoever has taken it keeps the others waiting.
p2vName idExchangeName()
{
    return nameOf('I', 0);
}

std::uint16_t takeId()
{
    Xid ids{};
    p2vMsg token;
    if (attach_x(idExchangeName(), &ids) != p2vStatus::ok || req_x(ids, &token, kWait, kNoTimeLimit) != p2vStatus::ok)
        return 0;
    const std::uint16_t id = fromMessage<win_timer_request>(token).id;
    // After 65535 comes 1, because 0 means failure to callers and marks a free entry in the queue.
    const auto next = static_cast<std::uint16_t>(id == UINT16_MAX ? 1 : id + 1);
    send_x(ids, toMessage(win_timer_request{.id = next}));
    return id;
}

std::uint16_t submit(const win_timer_request& request)
{
    Xid requests{};
    const bool sent = attach_x(requestExchangeName(), &requests) == p2vStatus::ok &&
                      send_x(requests, toMessage(request)) == p2vStatus::ok;
    // A returned id says that the request was sent, not that the timer process has acted on it.
    return sent ? request.id.value() : 0;
}

/// Waits for a request, but not beyond the first expiry.
bool receive(Xid requests, const TimerQueue& queue, p2vMsg& request)
{
    if (!queue.head)
        return req_x(requests, &request, kWait, kNoTimeLimit) == p2vStatus::ok;
    const std::int32_t remaining = queue.head->remaining(rtc_counter());
    // A wait shorter than a tick is raised to one tick. If the first timer is already due, the
    // exchange is just polled.
    const int ticks = std::max(1, ticksFor(std::chrono::milliseconds(remaining)));
    return req_x(requests, &request, remaining > 0 ? kWait : kDoNotWait, ticks) == p2vStatus::ok;
}

void runDueTimers(TimerQueue& queue, std::uint32_t now)
{
    // `now` stays fixed for the pass. A periodic timer requeued from it has its full interval
    // left, so the loop ends; zero intervals do not reach the queue, as `serve` runs those at
    // once.
    while (queue.head && queue.head->remaining(now) <= 0) {
        const win_timer_entry& timer = *queue.head;
        // The entry is still the head after the callback, since `Q926_add_timer` and
        // `Q926_rm_timer` send messages and leave the queue alone.
        timer.callback.get()(timer.id, timer.argument);
        if (timer.kind == win_timer_kind::periodic)
            Q926_reinsque(queue, now);
        else
            Q926_delque(queue, timer.id);
    }
}

void serve(TimerQueue& queue, const win_timer_request& request, std::uint32_t now)
{
    if (request.kind == win_timer_kind::remove)
        Q926_delque(queue, request.id);
    if (!request.callback || (request.kind != win_timer_kind::oneShot && request.kind != win_timer_kind::periodic))
        return;
    // With an interval of 0 the callback runs once, even for a periodic request.
    if (request.interval == 0)
        request.callback.get()(request.id, request.argument);
    else
        Q926_insque(queue, request, now);
}

} // namespace

void Q926_tmr_proc(const StartArguments&)
{
    Xid ids{};
    Xid requests{};
    TimerQueue queue{};
    // The first id is put in circulation before the request exchange exists. If any step fails,
    // the process stops here for good.
    if (create_x(idExchangeName(), kExchangeLimited, kExchangeDepth, &ids) != p2vStatus::ok ||
        send_x(ids, toMessage(win_timer_request{.id = 1})) != p2vStatus::ok ||
        create_x(requestExchangeName(), kExchangeLimited, kExchangeDepth, &requests) != p2vStatus::ok ||
        Q926_get_free(queue, kFirstEntries) != 0)
        suspendForGood();

    for (p2vMsg request;;) {
        const bool arrived = receive(requests, queue, request);
        const std::uint32_t now = rtc_counter();
        // Due timers run before the request is served, so one that is already due still fires even
        // if that request removes it.
        runDueTimers(queue, now);
        if (arrived)
            serve(queue, fromMessage<win_timer_request>(request), now);
    }
}

} // namespace win

std::uint16_t Q926_add_timer(int periodic, std::int32_t milliseconds, win_timer_callback* callback,
                             std::uint32_t argument)
{
    // Without a callback no id is used up, and the result is 0.
    const std::uint16_t id = callback ? win::takeId() : 0;
    const win_timer_kind kind = periodic == win::kPeriodic ? win_timer_kind::periodic : win_timer_kind::oneShot;
    return id != 0 ? win::submit({{}, id, kind, milliseconds, callback, argument}) : 0;
}

// Returns the id once the request is sent, whether or not such a timer exists; 0 means that it
// could not be sent.
std::uint16_t Q926_rm_timer(std::uint16_t id)
{
    return win::submit({.id = id, .kind = win_timer_kind::remove});
}

} // namespace korva
