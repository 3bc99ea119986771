/// The boot ROM, and the kernel's start of the application module.
#pragma once

#include "platform/host/program/run.h"

namespace host {

/// Spawns the start-up task. The options must stay.
void startBoot(const RunOptions& options);

} // namespace host
