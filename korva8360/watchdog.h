/// The hardware watchdog, which raises an event after its warning time and resets the board after its reboot time
/// unless it is kicked. Times are microseconds.
///
/// Calls return `os::kOk`, the driver's result, or `os::kError` with one of the error numbers below. A refusal changes
/// nothing. Only `qfxWdtEvent` may be called at interrupt level.
#pragma once

#include "os/bus.h"

#include <cstdint>

namespace korva {

constexpr int kWdtNotSupported = 0x40C10001;
constexpr int kWdtCallbackAttached = 0x40C1000B;
constexpr int kWdtNoCallback = 0x40C1000D;
constexpr int kWdtAlreadyRunning = 0x40C1000E;
// These say which of the call's parameters is wrong. The service's start counts its two times as fourth and fifth.
constexpr int kWdtBadFirstParameter = 0x40C10010;
constexpr int kWdtBadSecondParameter = 0x40C10011;
constexpr int kWdtBadKickPeriod = 0x40C10012;
constexpr int kWdtBadServiceRebootTime = 0x40C10013;
constexpr int kWdtBadServiceWarningTime = 0x40C10014;
constexpr int kWdtNotRunning = 0x40C10028;
constexpr int kWdtLocked = 0x40C10032;
constexpr int kWdtNotLocked = 0x40C10033;

/// The name under which the kernel starts the service task.
inline constexpr char kWdtServiceTaskName[] = "tWdtService";

/// Errors are logged above 0, progress above 8.
extern int qfxWdtApiDebugLevel;

/// Finds the driver, and with `spawn` starts the service task. Succeeds only once.
int qfxWdtInit(int spawn, const char* taskName, int priority, std::uint32_t kickPeriod, std::uint32_t rebootTime,
               std::uint32_t warningTime, int lockDown);
/// Accepts the device as the watchdog if it is one and `*found` is not yet set.
int qfxWdtFind(os::VxbDevice* device, bool* found);

int qfxWdtStart(std::uint32_t rebootTime, std::uint32_t warningTime);
int qfxWdtStop();
/// Disables the warning interrupt, which counts as stopping.
int qfxWdtIsrDisable();
int qfxWdtKick();
/// Heeds neither the lock nor whether the watchdog runs; afterwards it does.
int qfxWdtRebootAndWarningTimeSet(std::uint32_t rebootTime, std::uint32_t warningTime);

int qfxWdtWarningTimeGet(std::uint32_t* time);
int qfxWdtRebootTimeGet(std::uint32_t* time);
int qfxWdtWarningRangeGet(std::uint32_t* minimum, std::uint32_t* maximum);
int qfxWdtRebootRangeGet(std::uint32_t* minimum, std::uint32_t* maximum);
int qfxWdtStatusGet(int* running);
/// Whether the watchdog caused the last reset.
int qfxWdtRebootStatusGet(int* status);
int qfxWdtRebootStatusClear();

/// The routine runs at task level on each warning.
int qfxWdtCallbackAttach(os::Routine routine, void* argument);
int qfxWdtCallbackDetach();
int qfxWdtEvent(int bank);

/// While locked, only kicks and changes of the times get through.
int qfxWdtLock(std::uint32_t* key);
int qfxWdtUnlock(std::uint32_t key);

int qfxWdtServiceTaskStart(const char* taskName, int priority, std::uint32_t kickPeriod, std::uint32_t rebootTime,
                           std::uint32_t warningTime, int lockDown);
/// Kicks until the watchdog is stopped.
void qfxWdtServiceTask(std::uint32_t kickPeriod);

int qfxWdtShow();

/// Suspends the service task and sets the hardware to reset the board within three seconds. Returns at once.
void forceWatchdogReset();
/// Writes the two registers, and hands back what they held: calling it again restores them.
void korva_setWatchdogTimer(std::uint32_t* mode, std::uint32_t* timeout);

} // namespace korva
