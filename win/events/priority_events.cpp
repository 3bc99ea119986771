#include "win/events/priority_events.h"

#include "win/events/distribution.h"
#include "win/events/event_queue.h"
#include "win/lists.h"
#include "win/processes.h"

namespace korva {

win_global_block* Q926_Para_G;
win_local_block* Q926_Para_L;

namespace win {
namespace {

constexpr p2vName kPriorityName = "PNDI";

bool wants(const win_priority_node& handler, std::uint32_t point)
{
    return point >= handler.first && point <= handler.last &&
           (!handler.points || isMarked(handler.points, point - handler.first));
}

/// The marked points of a bit map, from the first to the last.
struct Selection {
    PointRange range{};
    std::uint32_t marked = 0;

    Selection(const std::uint8_t* map, std::uint32_t points)
    {
        for (std::uint32_t point = 0; point < points; ++point) {
            if (!isMarked(map, point))
                continue;
            if (marked++ == 0)
                range.first = point;
            range.count = point + 1 - range.first;
        }
    }
    [[nodiscard]] bool hasGaps() const { return marked != range.count; }
};

/// The client's handler with that callback, which is entered behind those of its priority if need be; or null.
win_priority_node* handlerFor(Ptr32<win_priority_node>& handlers, Xid client, win_callback* callback)
{
    win_priority_node* handler = findLink(
        handlers, [=](const win_priority_node& other) { return other.client == client && other.callback == callback; });
    if (handler)
        return handler;

    int priority = 0;
    priority_p(Pid::none, 0, &priority);
    handler = makeOnHeap<win_priority_node>(callback, 0U, client, static_cast<std::uint16_t>(priority)).release();
    if (handler)
        insertAt(findLink(handlers, [=](const win_priority_node& other) { return other.priority < priority; }),
                 handler);
    return handler;
}

win_result addPriorityHandler(const win_handle& handle, Type type, const win_priority_request& request)
{
    const auto [global, local] = nodeOf(handle);
    const Selection selection(request.points, global.totals.of(type));
    const PointRange range = selection.range;
    if (selection.marked == 0)
        return kBadArguments;
    HeapPtr<std::uint8_t> ownMap(selection.hasGaps() ? allocate<std::uint8_t>(bitMapSize(range.count)) : nullptr);
    if (selection.hasGaps() && !ownMap)
        return kNoMemory;

    const Taken lists(local.prioritySemaphore);
    win_priority_node* handler =
        handlerFor(local.priorityHandlers[number(type)], handle.replyAddress, request.callback);
    if (!handler)
        return kNoMemory;

    for (std::uint32_t point = range.first; point < range.end(); ++point) {
        if (!isMarked(request.points, point))
            continue;
        markPoint(local.priorityPoints[number(type)], point);
        if (ownMap)
            markPoint(ownMap.get(), point - range.first);
    }
    korva::free(handler->points);
    handler->points = ownMap.release();
    handler->userWord = request.userWord;
    handler->first = range.first;
    handler->last = range.end() - 1;
    return kOk;
}

} // namespace

void q926_pedi_init(Node node)
{
    Q926_Para_G = &node.global;
    Q926_Para_L = &node.local;
    for (const Type type : kPointTypes) {
        const std::uint32_t points = node.global.totals.of(type);
        if (!isNumeric(type) || points == 0)
            continue;
        node.local.priorityPoints[number(type)] = allocate<std::uint8_t>(bitMapSize(points));
        if (!node.local.priorityPoints[number(type)])
            panic(kPriorityName, Fault::noMemory);
    }
    node.local.prioritySemaphore = createLock("PEDI", kPriorityName);
    startEventQueue(node, kPriorityName);
}

void callPriorityHandlers(Node node, win_code code, win_event_data& event)
{
    const Type type = typeOf(code);
    const std::uint32_t point = event.point;
    if (!isNumeric(type) || point >= node.global.totals.of(type))
        return;
    std::uint8_t* wanted = node.local.priorityPoints[number(type)];
    if (!isMarked(wanted, point))
        return;

    const Taken lists(node.local.prioritySemaphore);
    bool heard = false;
    for (const win_priority_node& handler : Linked(node.local.priorityHandlers[number(type)])) {
        if (wants(handler, point)) {
            handler.callback.get()(handler.userWord, code, &event);
            heard = true;
        }
    }
    if (!heard)
        unmarkPoint(wanted, point);
}

win_result win_pedi_event(Node node, win_code code, win_event_data& event)
{
    const CurrentStatus shown(node.global, code, isNumeric(typeOf(code)) ? &event : nullptr);
    if (node.local.node != 0)
        win_global_distribute_event(node, code, &event);
    callPriorityHandlers(node, code, event);
    win_sendto_wev(node.local, code, event);
    return kOk;
}

void removePriorityHandlers(win_local_block& local, Xid client)
{
    const Taken lists(local.prioritySemaphore);
    for (Ptr32<win_priority_node>& handlers : local.priorityHandlers) {
        for (win_priority_node& handler : Linked(handlers)) {
            if (handler.client != client)
                continue;
            win_remove_node(handlers, &handler);
            korva::free(handler.points);
            korva::free(&handler);
        }
    }
}

} // namespace win

win_result win_priority_enable(win_handle* handle, win_data_type type, const win_priority_request* request)
{
    if (!win::isNumeric(type))
        return win::kBadType;
    if (!handle || !handle->context || !request || !request->callback || !request->points)
        return win::kBadArguments;
    return win::addPriorityHandler(*handle, type, *request);
}

} // namespace korva
