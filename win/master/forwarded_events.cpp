/*
 * Repeats on this node what an event did on the node it came from, then calls the local handlers,
 * and last frees the shared memory that the event points at. Codes whose type is out of range are
 * dropped before any of this.
 */
#include "win/master/forwarded_events.h"

#include "foundation/memory/heap.h"
#include "foundation/system/requests.h"
#include "win/commands/system_commands.h"
#include "win/events/distribution.h"
#include "win/events/point_operations.h"
#include "win/events/priority_events.h"
#include "win/processes.h"
#include "win/time/time_setting.h"

namespace korva::win {
namespace {

void follow(Node node, ForwardedEvent& event)
{
    switch (eventOf(event.code)) {
    case Event::systemActive:
        system_active(event.request.application, event.request.code);
        break;
    case Event::systemFailure:
        // Delivered here because suspendForGood keeps control from returning to
        // serveForwardedEvent, which delivers the other events.
        win_invoke_event_handler(node, event.code, &event.request);
        system_fail(event.request.application, event.request.code);
        suspendForGood();
    case Event::serviceMode:
        enterServiceMode(node.local, event.request);
        sendSystemStatus(node);
        break;
    case Event::timeSet:
        adjust_local_time(event.timeChange);
        break;
    case Event::dataChange:
        if (isNumeric(typeOf(event.code))) {
            // `shown` lives until the priority handlers have returned; serveForwardedEvent calls
            // the other handlers later.
            const CurrentStatus shown(node.global, event.code, &event.point);
            callPriorityHandlers(node, event.code, event.point);
        }
        break;
    default:
        break;
    }
}

} // namespace

void serveForwardedEvent(Node node, ForwardedEvent event)
{
    const win_code code = event.code;
    if (number(typeOf(code)) >= kTypeCount)
        return;
    follow(node, event);

    // These events carry just a pointer to their data, so without a copy there is nothing to
    // deliver.
    if (typeOf(code) == Type::generic || eventOf(code) == Event::pointOperation) {
        if (event.indirect.copy) {
            win_invoke_event_handler(node, code, event.indirect.copy);
            win_free_cloned_poe(code, event.indirect.copy);
        }
        return;
    }
    win_invoke_event_handler(node, code, event.bytes.data());
    // The handlers have read the memory by now, so it can go. Reports and ranged events of complex
    // objects hold no list to free.
    if (eventOf(code) == Event::freezeDone || eventOf(code) == Event::clearDone)
        korva::free(const_cast<std::uint8_t*>(event.freeze.points.get()));
    else if (typeOf(code) == Type::complexObject && eventOf(code) != Event::report && !isRanged(code))
        korva::free(event.indirect.copy);
}

} // namespace korva::win
