/*
 * Turns digital output requests into time outputs where the point's owner has a delay or a
 * duration set, and posts time outputs to that owner. `q926_tmdo_filter` takes such entries out of
 * a request's list and passes each as a record of its own to `win_time_output_request`. There,
 * `replyCount` and `list` tell who has the record afterwards: 1 and null mean that it went out
 * with the command or a NACK, 0 that it is still the caller's.
 */
#include "win/commands/time_outputs.h"

#include "foundation/time/clock.h"
#include "win/commands/groups.h"
#include "win/commands/output_lists.h"
#include "win/commands/postings.h"
#include "win/handlers.h"
#include "win/processes.h"

namespace korva::win {
namespace {

/// Null when the point's owner takes its outputs as they are.
const win_tmdo_record* timingOf(const win_global_block& global, std::uint32_t point)
{
    const auto dca = global.timeOutputRecords ? ownerOf(global, Type::digitalOutput, point) : std::nullopt;
    const win_tmdo_record* timing = dca ? &global.timeOutputRecords.get()[*dca] : nullptr;
    // One of the two is enough: delay 0 with duration 50 still makes a time output.
    return timing && (timing->delay != 0 || timing->duration != 0) ? timing : nullptr;
}

win_time_output timeOutputOf(win_do_request& entry, const win_tmdo_record& timing)
{
    // With the counter at 1000, delay 20 and duration 50, the output starts at 1020 and ends at
    // 1070.
    const std::uint32_t start = rtc_counter() + timing.delay;
    return {.control = entry.control,
            .point = entry.point,
            .onTime = entry.onTime,
            .offTime = entry.offTime,
            .repeats = entry.repeats,
            .start = start,
            .end = start + timing.duration,
            .origin = &entry,
            .requester = ownPid()};
}

win_result admitDirectRequest(const win_global_block& global, const win_group_output_command& command)
{
    const auto& entry = *static_cast<const win_do_request*>(command.list.get());
    win_lock_group* group = lockGroupOf(global, entry.point);
    if (!group)
        return kOk;
    const win_result result = checkLockedOperation(entry);
    // The group is occupied only after the operation has passed its check, so a failed check
    // leaves nothing to release.
    return result == kOk ? occupy(*group, entry.point, command.owner, Claim::ownerFirst) : result;
}

win_result postTimeOutput(const win_handle& handle, win_code code, win_time_output& output)
{
    const auto dca = ownerOf(nodeOf(handle).global, Type::digitalOutput, output.point);
    if (!dca) {
        output.status = kStatusNoOwner;
        return kNoOwner;
    }
    const p2vStatus status = postCommand(handle, *dca, code, &output);
    if (status == kOwnerNotOpen) {
        output.status = kStatusOwnerNotOpen;
        return kSendFailed;
    }
    if (status == kNoMemoryToPost)
        return kNoMemory;
    return status == p2vStatus::ok ? kOk : failure(kSendFailed, status);
}

} // namespace

win_result win_time_output_request(win_handle& handle, win_code request, win_group_output_command& command)
{
    const Node node = nodeOf(handle);
    auto* output = static_cast<win_time_output*>(command.list.get());
    command.replyCount = 0;
    if (!output)
        return kBadArguments;
    // Kept for the announcement, since the record is no longer the caller's to read once it is
    // posted.
    const std::uint32_t point = output->point;
    if (point >= node.global.totals.of(Type::digitalOutput))
        return kNoOwner;

    const win_code code = timeOutputFor(request);
    if (const win_result admitted = isMadeByWin(code) ? kOk : admitDirectRequest(node.global, command); admitted != kOk)
        return admitted;

    const PriorityWithin raised(PriorityWithin::kHighest, PriorityWithin::kHighest);
    const win_result result = postTimeOutput(handle, code, *output);
    if (result == kOk) {
        announceOutput(node, code, point, command.owner);
    } else {
        // Must come before the refusal, which hands the record on to whoever reads the NACK.
        releaseGroups(node.global, code, output);
        if (refuseCommand(handle, code, output) != kOk)
            return result;
    }
    command.list = nullptr;
    command.replyCount = 1;
    return result;
}

win_result q926_tmdo_filter(win_handle& handle, win_code code, Ptr32<win_do_request>& entries, be16& replyCount,
                            std::uint32_t owner)
{
    // `link` is the place that points to the entry, so the first entry is unlinked like any other.
    // After unlinking it stays put and already names the next entry: with A, B and C, taking out B
    // leaves it on A's link, now to C.
    for (Ptr32<win_do_request>* link = &entries; win_do_request* entry = *link;) {
        const win_tmdo_record* timing = timingOf(nodeOf(handle).global, entry->point);
        if (!timing) {
            link = &entry->next;
            continue;
        }
        win_group_output_command command{.owner = owner,
                                         .list = makeOnHeap<win_time_output>(timeOutputOf(*entry, *timing)).release()};
        // Entries handled earlier are already out of the list and counted. This one and those
        // after it stay in.
        if (!command.list)
            return kNoMemory;

        const win_result result = win_time_output_request(handle, code, command);
        // Frees the record only if it was not passed on, as `list` is null otherwise.
        korva::free(command.list);
        if (command.replyCount != 0) {
            unlinkAt(*link);
            ++replyCount;
        }
        // A failure may still have been answered with a NACK, so the entry is unlinked and counted
        // before the loop ends.
        if (result != kOk)
            return result;
    }
    return kOk;
}

} // namespace korva::win
