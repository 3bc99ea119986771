// The task that kicks the watchdog, and the reset that comes of stopping it.
#include "korva8360/watchdog.h"
#include "korva8360/watchdog_handler.h"
#include "os/clock.h"
#include "os/fpga.h"

#include <algorithm>

namespace korva {
namespace {

// VxWorks priorities run from 0, the most urgent, to 255.
constexpr int kLeastUrgentPriority = 255;
constexpr std::size_t kServiceStackSize = 4096;
constexpr std::uint64_t kMicrosecondsPerSecond = 1'000'000;
constexpr std::uint16_t kForcedResetTimeout = 500;

WdtHandler& handler = qfxWdtHandler;

// Renumbers the parameter errors of `qfxWdtStart`, whose first parameter is the fourth here:
// 0x40C10010 becomes 0x40C10013. Other error numbers stay as they were set.
int startForService(std::uint32_t rebootTime, std::uint32_t warningTime)
{
    if (qfxWdtStart(rebootTime, warningTime) == os::kOk)
        return os::kOk;
    switch (os::errnoGet()) {
    case kWdtBadFirstParameter:
        return wdtRefuse(kWdtBadServiceRebootTime);
    case kWdtBadSecondParameter:
        return wdtRefuse(kWdtBadServiceWarningTime);
    default:
        return os::kError;
    }
}

/// Takes back a start that went wrong, and fails with the error number of the step that did.
int abandonStart(std::uint32_t key, const char* reason)
{
    // Saved before the clean-up, whose calls may set error numbers of their own.
    const int error = os::errnoGet();
    qfxWdtKick();
    // Unlocking has to precede the stop, which a locked watchdog refuses. A key of 0 means that no
    // lock was taken.
    if (key != 0)
        qfxWdtUnlock(key);
    qfxWdtStop();
    return wdtRefuse(error, "qfxWdtTaskRun", reason);
}

} // namespace

int qfxWdtServiceTaskStart(const char* taskName, int priority, std::uint32_t kickPeriod, std::uint32_t rebootTime,
                           std::uint32_t warningTime, int lockDown)
{
    if (!taskName)
        os::errnoSet(kWdtBadFirstParameter);
    if (priority < 0 || priority > kLeastUrgentPriority)
        return wdtRefuse(kWdtBadSecondParameter);
    // A longer period would let the board reset between two kicks: 2,000,000 us against a reboot
    // time of 1,000,000 us is refused.
    if (kickPeriod > rebootTime)
        return wdtRefuse(kWdtBadKickPeriod);
    if (handler.sTaskId != os::TaskId::none)
        return wdtRefuse(kWdtAlreadyRunning);
    if (startForService(rebootTime, warningTime) != os::kOk)
        return os::kError;

    std::uint32_t key = 0;
    if (lockDown != 0 && qfxWdtLock(&key) != os::kOk)
        return abandonStart(0, "lock fails");
    qfxWdtKick();
    // Set before the spawn, because the new task reads it as it starts and may run at once.
    handler.sKickT = kickPeriod;
    handler.sTaskId =
        os::taskSpawn(taskName, priority, kServiceStackSize, [](void*) { qfxWdtServiceTask(handler.sKickT); });
    return handler.sTaskId != os::TaskId::none ? os::kOk : abandonStart(key, "taskSpawn fails");
}

// The product is formed in 64 bits, as 100,000,000 us at 60 ticks a second already exceeds 32. At
// that rate 500,000 us gives 30 ticks, and 10,000 us gives 0, which is raised to 1. A stop is
// noticed only after the current delay; the task then clears its ID, which lets another service
// start.
void qfxWdtServiceTask(std::uint32_t kickPeriod)
{
    // Without a wait of at least a tick, no less urgent task would ever run again.
    const auto ticks = static_cast<int>(std::uint64_t{kickPeriod} * os::sysClkRateGet() / kMicrosecondsPerSecond);
    do {
        qfxWdtKick();
        os::taskDelay(std::max(ticks, 1));
    } while (handler.running);
    handler.sTaskId = os::TaskId::none;
}

void forceWatchdogReset()
{
    // The service comes first, since its kicks would hold off the reset.
    if (const os::TaskId service = os::taskNameToId(kWdtServiceTaskName); service != os::TaskId::none)
        os::taskSuspend(service);
    os::qfxFpgaWrite(os::kFpgaWatchdogMode, os::kFpgaWatchdogOn);
    os::qfxFpgaWrite(os::kFpgaWatchdogTimeout, kForcedResetTimeout);
    os::qfxFpgaWrite(os::kFpgaWatchdogKick, os::kFpgaWatchdogOn);
}

void korva_setWatchdogTimer(std::uint32_t* mode, std::uint32_t* timeout)
{
    std::uint16_t oldMode = 0;
    std::uint16_t oldTimeout = 0;
    // Both are read before either is written. The registers have 16 bits, so the upper halves of
    // the caller's words are dropped.
    os::qfxFpgaRead(os::kFpgaWatchdogMode, &oldMode);
    os::qfxFpgaRead(os::kFpgaWatchdogTimeout, &oldTimeout);
    os::qfxFpgaWrite(os::kFpgaWatchdogMode, static_cast<std::uint16_t>(*mode));
    os::qfxFpgaWrite(os::kFpgaWatchdogTimeout, static_cast<std::uint16_t>(*timeout));
    *mode = oldMode;
    *timeout = oldTimeout;
}

} // namespace korva
