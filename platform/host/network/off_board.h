/// For library calls that wait or compute for long, and so must stay off the one thread that runs the tasks.
#pragma once

#include <functional>

namespace host {

/// Runs the work on a thread of its own, while only the calling task waits. The work must not call the platform, and
/// must own what it uses: it runs to its end even if the task is deleted. False when it could not be started.
bool runOffBoard(std::function<void()> work);

} // namespace host
