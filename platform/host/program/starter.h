/// The application starter. It knows the modules by the names of their routines and descriptors only.
#pragma once

#include "os/kernel.h"

namespace host {

/// Spawns a task that starts the decompression service as soon as the module's start-up has the executive standing.
/// With `applications` it then waits for the console's shell, and starts the rest.
void startApplicationStarter(os::TaskId startUpTask, bool applications);

} // namespace host
