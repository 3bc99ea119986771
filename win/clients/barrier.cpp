/*
 * Holds clients back at start-up with three gates, each a list of waiters in the global block plus
 * the event that wakes them. Counters in the same block decide who waits, and they are read and
 * changed under the global semaphore. A caller that finds its counter above zero lists itself,
 * gives up the semaphore and sleeps; whoever brings the counter to zero empties the list.
 */
#include "win/clients/barrier.h"

#include "foundation/executive/directory.h"
#include "foundation/executive/events.h"
#include "foundation/system/error_log.h"
#include "win/commands/groups.h"
#include "win/events/distribution.h"
#include "win/handlers.h"
#include "win/lists.h"
#include "win/processes.h"

namespace korva::win {
namespace {

/// A list of waiting processes, and the event that ends their wait.
struct Gate {
    Ptr32<win_dataup_waiter> win_global_block::*waiters;
    std::uint32_t event;
};
constexpr Gate kFirstOpen{&win_global_block::firstOpenWaiters, 0x100};
constexpr Gate kDpasReady{&win_global_block::readyWaiters, 0x200};
constexpr Gate kAllDefined{&win_global_block::definitionWaiters, 0x300};

// The caller of the next three holds the global semaphore.

win_result win_dataup_handling(Node node, const Gate& gate)
{
    if (ownPid() == Pid::none)
        return failure(kWaitFailed, p2vStatus::badId);
    auto waiter = makeOnHeap<win_dataup_waiter>(globalPid(node), ownPid(), node.local.node.value());
    if (!waiter)
        return kNoMemory;
    // Listed while the semaphore is still held, so whoever brings the count to zero finds the
    // entry. An event sent before the process reaches `wait_v` stays pending and ends that wait at
    // once.
    insertAt(node.global.*gate.waiters, waiter.release());
    return kOk;
}

void win_dataup_release(Node node, const Gate& gate)
{
    while (const HeapPtr<win_dataup_waiter> waiter{unlinkAt(node.global.*gate.waiters)}) {
        if (waiter->node == node.local.node.value())
            signal_v(waiter->process, gate.event);
        else
            ev_send(waiter->globalProcess, gate.event);
    }
}

/// Lets go of the semaphore while it waits.
win_result waitAt(Node node, const Gate& gate)
{
    if (const win_result result = win_dataup_handling(node, gate); result != kOk)
        return result;
    // Kept through the wait, the semaphore would lock out the very call that has to end it.
    sm_v(node.global.semaphore);
    // Without the semaphore there is no reason to hold up whoever deletes the caller.
    os::taskUnsafe();
    wait_v(gate.event, kAllEvents, kNoTimeLimit, nullptr);
    os::taskSafe();
    // Taken again because the caller's `Taken` gives it back on leaving.
    sm_p(node.global.semaphore, kWait, kNoTimeLimit);
    return kOk;
}

bool isActive(const win_global_block& global)
{
    return systemRecord(global).state == CcuState::active;
}

win_result waitIfDpasExpected(Node node)
{
    return isActive(node.global) && node.global.expectedDpas > 0 ? waitAt(node, kDpasReady) : kOk;
}

/// Whether the count has just reached 0.
bool countDown(be32& count)
{
    // A count of 0 stays 0 instead of wrapping round: 2 becomes 1 (false), 1 becomes 0 (true), 0
    // stays 0 (false).
    return count != 0 && --count == 0;
}

/// The control points have no owner that could announce them.
void announceControlPoints(Node node)
{
    if (node.global.subGroupCount == 0)
        return;
    auto points = win_event_data::range(firstControlPoint(node.global), node.global.subGroupCount);
    win_send_event(node, ranged(code(Event::report, Type::digitalOutput)), &points);
}

} // namespace

win_result passFirstOpen(Node node)
{
    const Taken counts(node.global.semaphore);
    if (isStandby(systemRecord(node.global).state)) {
        ++node.global.earlyOpens;
        return kOk;
    }
    return node.global.earlyOpens > 0 ? waitAt(node, kFirstOpen) : kOk;
}

void noteClosed(Node node)
{
    const Taken counts(node.global.semaphore);
    if (node.global.earlyOpens > 0 && --node.global.earlyOpens == 0)
        win_dataup_release(node, kFirstOpen);
}

win_result awaitDefinitions(Node node)
{
    const Taken counts(node.global.semaphore);
    return isActive(node.global) && node.global.missingDefinitions != 0 ? waitAt(node, kAllDefined) : kOk;
}

win_result awaitDpas(Node node, unsigned dca)
{
    const Taken counts(node.global.semaphore);
    // An owner with points still to define must not wait here, or it could not define them; its
    // wait comes in `noteDefinition`.
    return definitionsFor(node.global.dcas()[dca].points) == 0 ? waitIfDpasExpected(node) : kOk;
}

win_result noteDefinition(Node node, unsigned dca)
{
    const Taken counts(node.global.semaphore);
    // Goes before the owner's own wait: DPAs held in `win_open` must get out before they can
    // report ready, which is what the owner waits for.
    if (countDown(node.global.missingDefinitions))
        win_dataup_release(node, kAllDefined);
    return countDown(node.global.missingDefinitionsOfDca.get()[dca]) ? waitIfDpasExpected(node) : kOk;
}

win_result win_dpa_ready(win_handle& handle, win_code, void*)
{
    const Node node = nodeOf(handle);
    if (node.local.serviceMode != 0 || !isActive(node.global))
        return kOk;
    {
        const Taken counts(node.global.semaphore);
        if (node.global.expectedDpas <= 0) {
            _kernel_error_log_fmt("Extra DPA RDY: PID %X", number(ownPid()));
            return kOk;
        }
        // With 3 expected, the first two reports leave 2 and 1 and wait; the third leaves 0, wakes
        // the waiters and alone goes on to announce the control points, after giving back the
        // semaphore.
        if (--node.global.expectedDpas > 0)
            return waitAt(node, kDpasReady);
        win_dataup_release(node, kDpasReady);
    }
    announceControlPoints(node);
    return kOk;
}

} // namespace korva::win
