/*
 * Keeps timers on two linked lists: the running ones in order of expiry, and spare entries for
 * reuse. Starting a timer takes a spare and allocates more when there is none; removing it puts
 * the entry back. There is no locking, so one process has to make all the calls.
 */
#include "win/time/timer_queue.h"

#include "win/lists.h"

#include <limits>

namespace korva::win {
namespace {

constexpr std::uint32_t kMoreEntries = 5;

win_timer_entry* Q926_get_block(TimerQueue& queue)
{
    if (!queue.spare)
        Q926_get_free(queue, kMoreEntries);
    return unlinkAt(queue.spare);
}

void schedule(TimerQueue& queue, win_timer_entry& timer, std::uint32_t now)
{
    // The sum may wrap: at 4,294,967,290 an interval of 10 gives expiry 4, and `remaining` still
    // yields 10.
    timer.expiry = now + timer.interval;
    const auto notEarlier = [&](const win_timer_entry& other) { return other.remaining(now) >= timer.remaining(now); };
    insertAt(findLink(queue.head, notEarlier), &timer);
}

} // namespace

int Q926_get_free(TimerQueue& queue, std::uint32_t count)
{
    auto* entries = allocateChain(count, queue.spare.get());
    if (!entries)
        return 1;
    queue.spare = entries;
    return 0;
}

void Q926_insque(TimerQueue& queue, const win_timer_request& request, std::uint32_t now)
{
    win_timer_entry* timer = Q926_get_block(queue);
    if (!timer)
        return;
    // The longest interval is the largest signed number, so that `remaining` starts out positive.
    const std::uint32_t interval = request.interval < 0 ? std::numeric_limits<std::int32_t>::max() : +request.interval;
    *timer = {request.id, request.kind, interval, 0, request.callback, request.argument};
    schedule(queue, *timer, now);
}

void Q926_delque(TimerQueue& queue, std::uint16_t id)
{
    if (auto* timer = unlinkAt(findLink(queue.head, [id](const win_timer_entry& other) { return other.id == id; }))) {
        timer->id = 0;
        insertAt(queue.spare, timer);
    }
}

// The queue must not be empty. The interval runs from `now`, not from the old expiry, so lateness
// is not made up.
void Q926_reinsque(TimerQueue& queue, std::uint32_t now)
{
    schedule(queue, *unlinkAt(queue.head), now);
}

} // namespace korva::win
