#include "win/points/complex_objects.h"

#include "foundation/support/guards.h"
#include "win/clients/barrier.h"
#include "win/dispatch.h"
#include "win/handlers.h"
#include "win/lists.h"

#include <algorithm>

namespace korva::win {
namespace {

struct MemberKind {
    Type type;
    win_member_list win_complex_record::*list;
};
constexpr std::array kMemberKinds{
    MemberKind{Type::digitalInput, &win_complex_record::digitalInputs},
    MemberKind{Type::counter, &win_complex_record::counters},
    MemberKind{Type::analogInput, &win_complex_record::analogInputs},
};

/// Of the flags under the mask, a member must have exactly those that are wanted.
struct MemberTest {
    std::uint8_t mask;
    std::uint8_t wanted;
};

MemberTest testFor(win_code code)
{
    if (eventOf(code) == Event::onLine)
        return {kOnLine, kOnLine};
    if (eventOf(code) == Event::restartComplete)
        return {kRestarting, 0};
    if (eventOf(code) == Event::restoredCommunication)
        return {kCommunicationLost, 0};
    if (eventOf(code) == Event::unforceData || commandOf(code) == Command::unforce ||
        commandOf(code) == Command::unforceAll)
        return {kForced | kForcedAtOwner, 0};
    return {0, 0};
}

win_result checkMembers(const win_global_block& global, const win_complex_record& description)
{
    for (const MemberKind& kind : kMemberKinds) {
        const win_member_list& list = description.*kind.list;
        if (list.count != 0 && !list.ranges)
            return kBadArguments;
        for (const win_member_range& range : list) {
            if (!PointTable(global, kind.type).holds(range.first, range.count))
                return kNoSuchPoint;
        }
    }
    return kOk;
}

/// The copy is never freed, not even by a second definition: readers of the table take no lock.
bool copyMembers(const win_complex_record& description, win_complex_record& object)
{
    std::uint32_t count = 0;
    for (const MemberKind& kind : kMemberKinds)
        count += (description.*kind.list).count;
    auto* ranges = allocate<win_member_range>(count);
    if (!ranges)
        return false;

    const PreemptionOff undisturbed;
    for (const MemberKind& kind : kMemberKinds) {
        const win_member_list list = description.*kind.list;
        object.*kind.list = {ranges, list.count};
        ranges = std::copy(list.begin(), list.end(), ranges);
    }
    object.status |= kDefined;
    return true;
}

/// The first failure ends the list.
win_result runList(win_handle& handle, win_co_list_entry* entry, win_result run(win_handle&, win_code, void*))
{
    for (; entry && entry->code != win_code::none; ++entry) {
        if (const win_result result = run(handle, entry->code, entry->data.data()); result != kOk)
            return result;
    }
    return kOk;
}

} // namespace

bool q926_check_complex_object(const win_global_block& global, win_code code, std::uint32_t object)
{
    const MemberTest test = testFor(code);
    const auto record = PointTable(global, Type::complexObject).record<win_complex_record>(object);
    for (const MemberKind& kind : kMemberKinds) {
        const PointTable members(global, kind.type);
        for (const win_member_range& range : record.*kind.list) {
            for (std::uint32_t i = 0; i < range.count; ++i) {
                if ((members.flags(range.first + i) & test.mask) != test.wanted)
                    return false;
            }
        }
    }
    return true;
}

win_result win_define_complex_object(win_handle& handle, win_code, const win_co_definition& definition)
{
    const Node node = nodeOf(handle);
    const PointTable objects(node.global, Type::complexObject);
    if (handle.dca == kNoDca)
        return kNoSuchDca;
    if (!objects.holds(definition.object))
        return kNoSuchPoint;
    if (!definition.description)
        return kBadArguments;
    if (const win_result result = checkMembers(node.global, *definition.description); result != kOk)
        return result;
    if (!copyMembers(*definition.description, objects.record<win_complex_record>(definition.object)))
        return kNoMemory;
    return noteDefinition(node, handle.dca);
}

win_result win_complex_object_command(win_handle& handle, win_code code, const win_co_command* command)
{
    if (!command || (commandOf(code) != Command::force && commandOf(code) != Command::unforce))
        return kOk;
    if (!PointTable(nodeOf(handle).global, Type::complexObject).holds(command->object))
        return kNoSuchPoint;
    return runList(handle, command->members, runCommand);
}

win_result win_complex_object_event(win_handle& handle, win_code code, const win_event_data* event)
{
    // The other forms have a count, or something else again, where this one has its list.
    if (!event || isRanged(code) || eventOf(code) == Event::initMultiPoint)
        return kOk;
    const PointTable objects(nodeOf(handle).global, Type::complexObject);
    if (!objects.holds(event->point))
        return kNoSuchPoint;
    if (objects.has(event->point, kForced))
        return kSuppressed;
    return runList(handle, fromAddress<win_co_list_entry>(event->value), win_distribute_event);
}

} // namespace korva::win
