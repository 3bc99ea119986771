/// The watchdog in the FPGA, and its driver.
#pragma once

#include "os/bus.h"

#include <functional>

namespace host {

/// The kernel's priority of the task that kicks the watchdog, which the boot ROM gives the module's service.
constexpr int kWatchdogServicePriority = 60;

/// Returns its device.
os::VxbDevice& powerOnWatchdog(bool causedLastReset);

/// What happens, at interrupt level, when it runs out. Unless set, the kernel reboots.
void onWatchdogReset(std::function<void()> reset);

/// Acts on what was written to its registers. Once it has counted, it also looks at them by itself, since they may be
/// written as plain memory.
void sampleWatchdogRegisters();

} // namespace host
