/// What the files of the watchdog library share.
#pragma once

#include "os/watchdog.h"

#include <cstdint>

namespace korva {

struct WdtRange {
    std::uint32_t minimum = 0;
    std::uint32_t maximum = UINT32_MAX;

    [[nodiscard]] bool holds(std::uint32_t time) const { return time >= minimum && time <= maximum; }
};

struct WdtHandler {
    os::VxbDevice* devID;

    // Each is null when the driver lacks it.
    os::WdtTimesSet* start;
    os::WdtAction* stop;
    os::WdtAction* isrDisable;
    os::WdtAction* kick;
    os::WdtTimeGet* rebootTimeGet;
    os::WdtTimeGet* warningTimeGet;
    os::WdtTimesSet* rebootAndWarningTimeSet;
    os::WdtRangeGet* rebootRangeGet;
    os::WdtRangeGet* warningRangeGet;
    os::WdtStatusGet* rebootStatusGet;
    os::WdtAction* rebootStatusClear;
    os::WdtAction* lock;
    os::WdtAction* unlock;
    os::WdtEventRegister* eventReg;
    os::WdtShow* show;

    WdtRange rebootRange;
    WdtRange warningRange;

    bool running;
    std::uint32_t rebootCurr;
    std::uint32_t warningCurr;
    os::SemId sem;     ///< Guards the record.
    std::uint32_t key; ///< 0 while unlocked.
    bool hwLocked;     ///< The driver's own lock is held too.
    os::TaskId sTaskId;
    std::uint32_t sKickT;
    os::IsrDeferQueueId queueId;
    os::IsrDeferJob isrDefJob;
};

extern WdtHandler qfxWdtHandler;

/// Sets the error number, and returns `os::kError`.
int wdtRefuse(int error);
/// The same, after logging why.
int wdtRefuse(int error, const char* routine, const char* reason);
void wdtLogError(const char* routine, const char* text);
void wdtLogProgress(const char* routine, const char* text);

} // namespace korva
