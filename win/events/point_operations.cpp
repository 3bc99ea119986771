#include "win/events/point_operations.h"

#include "win/commands/output_lists.h"
#include "win/events/distribution.h"
#include "win/events/event_queue.h"
#include "win/lists.h"
#include "win/processes.h"

#include <algorithm>

namespace korva::win {
namespace {

template <typename Record>
Record* allocateOrFail(const win_local_block& local, std::uint32_t count = 1)
{
    auto* records = allocate<Record>(count);
    if (!records)
        fail(local.name, lackOfMemory(local));
    return records;
}

/// With a NUL behind it.
std::uint8_t* win_clone_generic_value(const win_local_block& local, const std::uint8_t* value, std::uint32_t length)
{
    auto* copy = allocateOrFail<std::uint8_t>(local, length + 1);
    std::copy_n(value, length, copy);
    return copy;
}

/// The requester has its entries back before the handlers run, so the copy must point at none of them.
win_poe_block* win_clone_point_op_event(const win_local_block& local, Type type, const win_poe_block& block)
{
    auto* copy = allocateOrFail<win_poe_block>(local);
    *copy = block;
    if (type == Type::generic && block.generic.length != 0)
        copy->generic.value =
            win_generic_value::at(win_clone_generic_value(local, block.generic.value.buffer(), block.generic.length));
    return copy;
}

void win_poe_event(Node node, win_code code, const win_poe_block& block)
{
    const PointTable table(node.global, typeOf(code));
    if (!table.holds(block.point))
        return;

    win_poe_block* copy = win_clone_point_op_event(node.local, typeOf(code), block);
    copy->status = static_cast<std::uint16_t>(table.status(block.point));
    win_event_data event{.point = block.point, .value = static_cast<std::int32_t>(toAddress(copy))};
    if (node.local.node != 0)
        win_global_distribute_event(node, code, &event);
    win_sendto_wev(node.local, code, event);
}

void describe(win_poe_block& block, const win_do_request& entry)
{
    block.digital = {entry.control, entry.onTime, entry.offTime, entry.repeats};
}

void describe(win_poe_block& block, const win_ao_request& entry)
{
    block.analogValue = entry.value;
}

void describe(win_poe_block& block, const win_generic_request& entry)
{
    const bool inBuffer = q926_IsVariableData(entry.type) == 1 && entry.value.buffer();
    block.generic = {.type = entry.type, .value = entry.value, .length = inBuffer ? entry.length.value() : 0};
}

} // namespace

void postPointOperations(const win_handle& owner, win_code command, void* entries)
{
    forEachEntry(command, entries, [&](const auto& entry) {
        win_poe_block block{
            .point = entry.point, .originatorNode = owner.context->originatorNode, .originator = owner.context->name};
        describe(block, entry);
        win_poe_event(nodeOf(owner), code(Event::pointOperation, typeOf(command)), block);
    });
}

void win_free_cloned_poe(win_code code, void* copy)
{
    const auto freeValue = [](const auto& holder) {
        if (holder.length != 0)
            korva::free(holder.value.buffer());
    };
    if (typeOf(code) == Type::generic && eventOf(code) == Event::pointOperation)
        freeValue(static_cast<win_poe_block*>(copy)->generic);
    else if (typeOf(code) == Type::generic)
        freeValue(*static_cast<win_generic_event_data*>(copy));
    korva::free(copy);
}

} // namespace korva::win
