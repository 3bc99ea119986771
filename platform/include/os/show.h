/// The kernel's own displays, printed on the caller's standard output.
#pragma once

#include "os/kernel.h"

namespace os {

int taskShow(TaskId task);
/// Says where a task stands.
int taskTrace(TaskId task);
/// From level 1 on, with the waiting tasks and the queued messages.
int msgQShow(MsgQId queue, int level);

} // namespace os
