#include "win/events/distribution.h"

#include "win/lists.h"
#include "win/processes.h"

namespace korva::win {
namespace {

/// Gives the receiver of a report time to fetch the points that it names.
constexpr std::uint32_t kPauseAfterReport = 10;

bool carriesPointStatus(win_code code)
{
    switch (eventOf(code)) {
    case Event::freezeDone:
    case Event::clearDone:
    case Event::pointOperation:
        return false;
    case Event::ownershipChanged:
    case Event::outputPosted:
    case Event::groupReleased:
        return typeOf(code) != Type::digitalOutput && !isRanged(code);
    default:
        return !isRanged(code);
    }
}

} // namespace

CurrentStatus::CurrentStatus(const win_global_block& global, win_code code, void* data) : event_(code, data)
{
    const PointTable table(global, typeOf(code));
    if (table.size() == 0 || !data || !carriesPointStatus(code) || !table.holds(event_.point()))
        return;
    posted_ = event_.status();
    const PreemptionOff undisturbed;
    event_.setStatus(table.status(event_.point()));
}

CurrentStatus::~CurrentStatus()
{
    if (posted_)
        event_.setStatus(*posted_);
}

Ptr32<win_event_class_node>& classLink(win_local_block& local, win_code code)
{
    win_handler_lists& lists = local.handlers[number(typeOf(code))];
    return findLink(isStamped(code) ? lists.stampedClasses : lists.classes,
                    [code](const win_event_class_node& node) { return eventOf(node.eventClass) == eventOf(code); });
}

void callHandlers(const win_local_block& local, win_handler_node* handlers, win_code code, void* data)
{
    for (const win_handler_node& handler : Linked(handlers)) {
        const OnNode guest(local, handler.node);
        handler.callback.get()(handler.userWord, code, data);
        if (eventOf(code) == Event::report)
            pause_p(kPauseAfterReport);
    }
}

win_result win_invoke_event_handler(Node node, win_code code, void* data)
{
    const Taken lists(node.local.handlerSemaphore);
    callHandlers(node.local, node.local.handlers[number(typeOf(code))].allEvents, code, data);
    if (const win_event_class_node* eventClass = classLink(node.local, code))
        callHandlers(node.local, eventClass->handlers, code, data);
    return kOk;
}

win_result win_global_distribute_event(Node, win_code, void*)
{
    return kOk;
}

win_result win_send_event(Node node, win_code code, void* data)
{
    const CurrentStatus shown(node.global, code, data);
    win_global_distribute_event(node, code, data);
    return win_invoke_event_handler(node, code, data);
}

} // namespace korva::win
