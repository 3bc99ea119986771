// The counters and the two paths of the communication with each device.
#include "foundation/support/guards.h"
#include "win/events/distribution.h"
#include "win/handlers.h"

namespace korva::win {
namespace {

constexpr std::uint8_t kBothPaths = kPathAFailed | kPathBFailed;

win_result checkDevices(const PointTable& devices, win_code code, std::uint32_t first, std::uint32_t count)
{
    if (typeOf(code) != Type::statistics)
        return kBadType;
    return devices.holds(first, count) ? kOk : kNoSuchPoint;
}

// The member pointer picks the counter, so the handlers below share one check and one guarded
// addition. The value in the event is an amount to add, not a new total.
win_result addTo(be32 win_statistics_record::*counter, const win_handle& handle, win_code code,
                 const win_event_data& event)
{
    const PointTable devices(nodeOf(handle).global, Type::statistics);
    const win_result result = checkDevices(devices, code, event.point, 1);
    if (result == kOk) {
        // The addition reads, adds and writes back, so a task switch in the middle could lose
        // another task's count.
        const PreemptionOff undisturbed;
        devices.record<win_statistics_record>(event.point).*counter += static_cast<std::uint32_t>(event.value);
    }
    return result;
}

} // namespace

win_result win_6_change_trans_event(win_handle& handle, win_code code, const win_event_data& event)
{
    return addTo(&win_statistics_record::transactions, handle, code, event);
}

win_result win_6_change_retries_event(win_handle& handle, win_code code, const win_event_data& event)
{
    return addTo(&win_statistics_record::retries, handle, code, event);
}

win_result win_6_change_failures_event(win_handle& handle, win_code code, const win_event_data& event)
{
    return addTo(&win_statistics_record::failures, handle, code, event);
}

win_result win_6_change_ab_status_event(win_handle& handle, win_code change, win_event_data& event)
{
    const Node node = nodeOf(handle);
    const PointTable devices(node.global, Type::statistics);
    if (const win_result result = checkDevices(devices, change, event.point, event.count()); result != kOk)
        return result;
    // An empty range passes `holds` even when it starts just past the last device, so it has to
    // leave before the flags of its first point are read.
    if (event.count() == 0)
        return kHandled;
    // From here on the first device stands for the whole range, which works only if all of them
    // have the same path and communication flags.
    if (!devices.agree(event.point, event.count(), kBothPaths | kCommunicationLost))
        return kMixedStates;

    const std::uint8_t path = eventOf(change) == Event::pathA ? kPathAFailed : kPathBFailed;
    const bool failed = (event.status & path) != 0;
    // No news for this path: nothing is marked and no event goes out.
    if (devices.has(event.point, path) == failed)
        return kHandled;

    // Communication goes with the last path, and comes back with the first.
    const bool wasLost = devices.has(event.point, kCommunicationLost);
    // If A fails while B is already marked as failed, communication is lost: A's flag and the lost
    // flag are set together and the loss is announced. When A then returns, both flags are cleared
    // and the restoration is announced, though B is still down. If B was working all along, just
    // A's flag changes.
    const bool decisive = failed ? !wasLost && devices.has(event.point, kBothPaths & ~path) : wasLost;
    devices.mark(event.point, decisive ? path | kCommunicationLost : path, failed, event.count());
    if (decisive) {
        const Event outcome = failed ? Event::lossOfCommunication : Event::restoredCommunication;
        win_send_event(node, ranged(code(outcome, Type::statistics)), &event);
    }
    return kOk;
}

win_result win_clear_comm_data(win_handle& handle, win_code, const be32* point)
{
    const PointTable devices(nodeOf(handle).global, Type::statistics);
    // Without a point the range covers the whole table, which also passes `holds` when the table
    // is empty.
    const PointRange points = point ? PointRange{*point, 1} : PointRange{0, devices.size()};
    if (!devices.holds(points.first, points.count))
        return kNoSuchPoint;

    // Held over the whole loop, so that no counter changes between the clearing of one device and
    // the next.
    const PreemptionOff undisturbed;
    for (std::uint32_t device = points.first; device < points.end(); ++device) {
        auto& record = devices.record<win_statistics_record>(device);
        // Builds a record from the status alone, which sets the remaining fields to zero. The path
        // and communication flags are part of the status and so survive.
        record = {record.status};
    }
    return kOk;
}

} // namespace korva::win
