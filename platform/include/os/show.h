/// The kernel's own displays, printed on the caller's standard output.
#pragma once

#include "os/kernel.h"

namespace os {

int taskShow(TaskId task);
/// Says where a task stands.
int taskTrace(TaskId task);
/// From level 1 on, with the waiting tasks and the queued messages.
int msgQShow(MsgQId queue, int level);

/// A line for the task of that name or id, or with neither for every task: its state, and what it waits for.
int i(const char* name, TaskId id);
int w(const char* name, TaskId id);
/// The system heap; levels 1 and 2 add detail.
int memShow(int level);

/// Starts the performance monitor, which reports each task's share of the processor until it is stopped.
int spy(int reportSeconds, int samplesPerSecond);
void spyStop();

} // namespace os
