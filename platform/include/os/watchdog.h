/// The vxBus methods of a watchdog driver. Times are microseconds, and methods return `kOk` or `kError`.
#pragma once

#include "os/bus.h"

#include <cstdint>

namespace os {

/// What the driver's version method gives.
constexpr int kWdtDriverMajorVersion = 2;

using WdtAction = int(VxbDevice* device);
using WdtTimesSet = int(VxbDevice* device, std::uint32_t rebootTime, std::uint32_t warningTime);
using WdtTimeGet = int(VxbDevice* device, std::uint32_t* time);
using WdtRangeGet = int(VxbDevice* device, std::uint32_t* minimum, std::uint32_t* maximum);
using WdtStatusGet = int(VxbDevice* device, int* status);
/// The handler runs at interrupt level when the warning time has passed without a kick.
using WdtEventRegister = int(VxbDevice* device, int (*handler)(int bank));
using WdtShow = int(VxbDevice* device, int verbosity);

inline constexpr char vxbWdtShow_desc[] = "Watchdog Show";
inline constexpr char vxbWdtMethodStart_desc[] = "Watchdog Start";
inline constexpr char vxbWdtMethodStop_desc[] = "Watchdog Stop";
inline constexpr char vxbWdtMethodKick_desc[] = "Watchdog Kick";
inline constexpr char vxbWdtMethodWarningTimeGet_desc[] = "Watchdog Get warning timeout value";
inline constexpr char vxbWdtMethodRebootTimeGet_desc[] = "Watchdog Get board reboot timeout value";
inline constexpr char vxbWdtMethodWarningRangeGet_desc[] = "Watchdog Get warning timeout range";
inline constexpr char vxbWdtMethodRebootRangeGet_desc[] = "Watchdog Get board reboot timeout range";
inline constexpr char vxbWdtMethodRebootStatusGet_desc[] = "Watchdog Get board reboot status";
inline constexpr char vxbWdtMethodRebootStatusClear_desc[] = "Watchdog Clear board reboot status";
inline constexpr char vxbWdtMethodLock_desc[] = "Watchdog Lock";
inline constexpr char vxbWdtMethodUnlock_desc[] = "Watchdog Unlock";
inline constexpr char vxbWdtMethodEventRegister_desc[] = "Watchdog Register ISR";
inline constexpr char vxbWdtMethodRebootAndWarningTimeSet_desc[] = "Watchdog Set Reboot and warning timeout value";
inline constexpr char vxbWdtMethodIsrDisable_desc[] = "Watchdog Interrupt disable";

} // namespace os
