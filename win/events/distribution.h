/// The ordinary way of an event to the handlers of a node, in the task that posts it.
#pragma once

#include "foundation/support/guards.h"
#include "win/events/event_data.h"

namespace korva::win {

/// Shows the handlers the point's current status. Returns 0, as do the next two.
win_result win_send_event(Node node, win_code code, void* data);
/// Calls the handlers with the data as it is.
win_result win_invoke_event_handler(Node node, win_code code, void* data);
/// Where an event would be passed to the other nodes. This module passes none on.
win_result win_global_distribute_event(Node node, win_code code, void* data);

/// Calls a list of handlers, each as a process of the node on which it registered. The caller holds the handler
/// semaphore.
void callHandlers(const win_local_block& local, win_handler_node* handlers, win_code code, void* data);

/// The link to the handlers that registered for exactly this event; null at the end of the list when there are none.
Ptr32<win_event_class_node>& classLink(win_local_block& local, win_code code);

/// Puts the status from the point's table into an event's data, where the code calls for it, and the poster's own
/// status back afterwards.
class CurrentStatus : Pinned {
public:
    CurrentStatus(const win_global_block& global, win_code code, void* data);
    ~CurrentStatus();

private:
    EventData event_;
    std::optional<std::uint32_t> posted_;
};

} // namespace korva::win
