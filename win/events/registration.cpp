/*
 * Keeps the handlers of a node in lists sorted by the type of their event: handlers for all events
 * of a type share one list, the others hang on a class for their event. These lists change under
 * the node's handler semaphore, whereas the subscription bits in the global block belong to whole
 * nodes and are set under the global semaphore. A handler that hears reports is first called with
 * the points already announced, and then linked in.
 */
#include "win/events/registration.h"

#include "foundation/executive/partition.h"
#include "win/events/distribution.h"
#include "win/handlers.h"
#include "win/lists.h"
#include "win/processes.h"

namespace korva::win {
namespace {

void win_remove_enable(Ptr32<win_handler_node>& handlers, Xid client)
{
    freeIf(handlers, [client](const win_handler_node& handler) { return handler.client == client; });
}

// Classes are swept after their handlers, so one that win_report_disable emptied earlier goes too.
void remove_data_ehf(Ptr32<win_event_class_node>& classes, Xid client)
{
    for (win_event_class_node& eventClass : Linked(classes))
        win_remove_enable(eventClass.handlers, client);
    freeIf(classes, [](const win_event_class_node& eventClass) { return !eventClass.handlers; });
}

HeapPtr<win_handler_node> newHandler(const win_handle& handle, const win_enable_request& request)
{
    return makeOnHeap<win_handler_node>(handle.replyAddress, request.callback, request.userWord, 0U, partitionIdWord());
}

/// The list for an event, which is made if need be; null without memory.
Ptr32<win_handler_node>* handlersFor(win_local_block& local, win_code event)
{
    if (eventOf(event) == Event::all)
        return &local.handlers[number(typeOf(event))].allEvents;

    // A null link is the place where the missing class belongs, so the assignment both stores and
    // links it.
    Ptr32<win_event_class_node>& eventClass = classLink(local, event);
    if (!eventClass)
        eventClass = makeOnHeap<win_event_class_node>(code(eventOf(event), Type::none)).release();
    return eventClass ? &eventClass->handlers : nullptr;
}

/// Tells a new handler of the points that their owners announced before it came.
void reportAnnouncedPoints(const win_global_block& global, Type type, const win_enable_request& request)
{
    for (unsigned dca = 0; dca < global.dcas().size(); ++dca) {
        if ((global.slot(dca).announcedTypes & announcedBit(type)) == 0)
            continue;
        AnyEventData points = AnyEventData::range(type, pointsOf(global, dca, type));
        // The handler is called directly, in the caller's task. `points` is gone afterwards, so
        // the handler must copy what it wants to keep.
        request.callback.get()(request.userWord, ranged(code(Event::report, type)), &points);
    }
}

/// Adds the handler for an event and, if asked, a second one for the reports of its type: both or none.
bool addHandlers(const win_handle& handle, win_code event, bool withReports, const win_enable_request& request)
{
    win_local_block& local = nodeOf(handle).local;
    // Both handlers are allocated before the semaphore is taken, and are released into the lists
    // only when both lists exist. An early return thus links neither and frees them.
    auto handler = newHandler(handle, request);
    auto reportHandler = withReports ? newHandler(handle, request) : nullptr;
    if (!handler || (withReports && !reportHandler))
        return false;

    const Taken lists(local.handlerSemaphore);
    auto* eventList = handlersFor(local, event);
    auto* reportList = withReports ? handlersFor(local, code(Event::report, typeOf(event))) : nullptr;
    if (!eventList || (withReports && !reportList))
        return false;
    insertAt(*eventList, handler.release());
    if (withReports)
        insertAt(*reportList, reportHandler.release());
    return true;
}

} // namespace

void markSubscription(win_global_block& global, unsigned node, win_code event)
{
    const unsigned bit = number(eventOf(event));
    // Bits count from the top of each byte: event 10 lies in byte 1, under 0x80 >> 2 = 0x20. The
    // byte is read and written back, so once the block is shared the caller must hold the global
    // semaphore.
    global.subscriptions[node][number(typeOf(event))][bit / 8] |= 0x80U >> bit % 8;
}

win_result win_report_enable(win_handle& handle, win_code event, const win_enable_request& request)
{
    if (!request.callback)
        return kBadArguments;

    const auto [global, local] = nodeOf(handle);
    const Type type = typeOf(event);
    const bool hearsReports = type != Type::system && type != Type::database && eventOf(event) != Event::pointOperation;
    // Event::all already covers the reports, and with Event::report a second handler would hear
    // each report twice.
    const bool withReports = hearsReports && eventOf(event) != Event::all && eventOf(event) != Event::report;

    if (hearsReports)
        reportAnnouncedPoints(global, type, request);
    if (!addHandlers(handle, event, withReports, request))
        return kNoMemory;

    // addHandlers has given up the handler semaphore by now, so the two are not held together.
    const Taken subscriptions(global.semaphore);
    markSubscription(global, local.node, event);
    if (withReports)
        markSubscription(global, local.node, code(Event::report, type));
    return kOk;
}

win_result win_report_disable(win_handle& handle, win_code event, void*)
{
    // Drops all handlers that this client has on the one list, whatever their callback. Finding
    // none is still kOk.
    win_local_block& local = nodeOf(handle).local;
    const Taken lists(local.handlerSemaphore);
    if (eventOf(event) == Event::all)
        win_remove_enable(local.handlers[number(typeOf(event))].allEvents, handle.replyAddress);
    else if (win_event_class_node* eventClass = classLink(local, event))
        win_remove_enable(eventClass->handlers, handle.replyAddress);
    return kOk;
}

win_result win_freeze_enable(win_handle& handle, win_code, const win_enable_request& request)
{
    if (!request.callback)
        return kBadArguments;
    auto handler = newHandler(handle, request);
    if (!handler)
        return kNoMemory;

    win_local_block& local = nodeOf(handle).local;
    const Taken lists(local.handlerSemaphore);
    insertAt(local.freezeHandlers, handler.release());
    return kOk;
}

win_result win_data_updated(win_handle& handle, win_code, void*)
{
    if (handle.dca == kNoDca)
        return kNoSuchDca;

    const Node node = nodeOf(handle);
    be16& announced = node.global.slot(handle.dca).announcedTypes;
    // Each bit is set before its report goes out, so a handler enabled in the middle of the loop
    // is told only of the types reached so far.
    announced = 0;
    for (const Type type : kPointTypes) {
        announced |= announcedBit(type);
        AnyEventData points = AnyEventData::range(type, pointsOf(node.global, handle.dca, type));
        win_send_event(node, ranged(code(Event::report, type)), &points);
    }
    return kOk;
}

void removeHandlers(win_local_block& local, Xid client)
{
    for (win_handler_lists& lists : local.handlers) {
        win_remove_enable(lists.allEvents, client);
        remove_data_ehf(lists.classes, client);
        remove_data_ehf(lists.stampedClasses, client);
    }
    win_remove_enable(local.freezeHandlers, client);
}

} // namespace korva::win
