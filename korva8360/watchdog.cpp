#include "korva8360/watchdog.h"

#include "foundation/support/guards.h"
#include "korva8360/watchdog_handler.h"
#include "os/clock.h"

namespace korva {
namespace {

/// Keeps a key from ever being 0.
constexpr std::uint32_t kKeyTag = 0x57440000;

WdtHandler& handler = qfxWdtHandler;

int refuseUnsupported(const char* routine)
{
    return wdtRefuse(kWdtNotSupported, routine, "not supported");
}

int refuseNullPointer(const char* routine, int error = kWdtBadFirstParameter)
{
    return wdtRefuse(error, routine, "Invalid pointer");
}

int refuseLocked()
{
    return wdtRefuse(kWdtLocked, "qfxWdtStart", "device locked");
}

int checkTimes(os::WdtTimesSet* method, std::uint32_t rebootTime, std::uint32_t warningTime)
{
    if (!method)
        return refuseUnsupported("qfxWdtStart");
    if (!handler.rebootRange.holds(rebootTime))
        return wdtRefuse(kWdtBadFirstParameter);
    if (!handler.warningRange.holds(warningTime) || warningTime > rebootTime)
        return wdtRefuse(kWdtBadSecondParameter);
    return os::kOk;
}

int runWith(os::WdtTimesSet* method, std::uint32_t rebootTime, std::uint32_t warningTime)
{
    const int status = method(handler.devID, rebootTime, warningTime);
    if (status == os::kOk) {
        handler.running = true;
        handler.rebootCurr = rebootTime;
        handler.warningCurr = warningTime;
    }
    return status;
}

int stopWith(os::WdtAction* method)
{
    if (!method)
        return refuseUnsupported("qfxWdtStart");
    const Holding guard(handler.sem);
    if (handler.key != 0)
        return refuseLocked();
    if (!handler.running)
        return wdtRefuse(kWdtNotRunning);
    const int status = method(handler.devID);
    handler.running = status != os::kOk;
    return status;
}

int getTime(const char* routine, os::WdtTimeGet* method, std::uint32_t* time)
{
    if (!method)
        return refuseUnsupported(routine);
    if (!time)
        return refuseNullPointer(routine);
    const Holding guard(handler.sem);
    return handler.running ? method(handler.devID, time) : wdtRefuse(kWdtNotRunning);
}

int getRange(const char* routine, os::WdtRangeGet* method, const WdtRange& range, std::uint32_t* minimum,
             std::uint32_t* maximum)
{
    if (!method)
        return refuseUnsupported(routine);
    if (!minimum || !maximum)
        return refuseNullPointer(routine, minimum ? kWdtBadSecondParameter : kWdtBadFirstParameter);
    *minimum = range.minimum;
    *maximum = range.maximum;
    return os::kOk;
}

} // namespace

int qfxWdtStart(std::uint32_t rebootTime, std::uint32_t warningTime)
{
    if (checkTimes(handler.start, rebootTime, warningTime) != os::kOk)
        return os::kError;
    const Holding guard(handler.sem);
    if (handler.key != 0)
        return refuseLocked();
    if (handler.running)
        return wdtRefuse(kWdtAlreadyRunning, __func__, "device in use");
    return runWith(handler.start, rebootTime, warningTime);
}

int qfxWdtRebootAndWarningTimeSet(std::uint32_t rebootTime, std::uint32_t warningTime)
{
    if (checkTimes(handler.rebootAndWarningTimeSet, rebootTime, warningTime) != os::kOk)
        return os::kError;
    const Holding guard(handler.sem);
    return runWith(handler.rebootAndWarningTimeSet, rebootTime, warningTime);
}

int qfxWdtStop()
{
    return stopWith(handler.stop);
}

int qfxWdtIsrDisable()
{
    return stopWith(handler.isrDisable);
}

int qfxWdtKick()
{
    if (!handler.kick)
        return refuseUnsupported(__func__);
    const Holding guard(handler.sem);
    return handler.running ? handler.kick(handler.devID) : wdtRefuse(kWdtNotRunning);
}

int qfxWdtWarningTimeGet(std::uint32_t* time)
{
    return getTime(__func__, handler.warningTimeGet, time);
}

int qfxWdtRebootTimeGet(std::uint32_t* time)
{
    return getTime(__func__, handler.rebootTimeGet, time);
}

int qfxWdtWarningRangeGet(std::uint32_t* minimum, std::uint32_t* maximum)
{
    return getRange(__func__, handler.warningRangeGet, handler.warningRange, minimum, maximum);
}

int qfxWdtRebootRangeGet(std::uint32_t* minimum, std::uint32_t* maximum)
{
    return getRange(__func__, handler.rebootRangeGet, handler.rebootRange, minimum, maximum);
}

int qfxWdtStatusGet(int* running)
{
    if (!running)
        return refuseNullPointer(__func__);
    *running = handler.running ? 1 : 0;
    return os::kOk;
}

int qfxWdtRebootStatusGet(int* status)
{
    if (!handler.rebootStatusGet)
        return refuseUnsupported(__func__);
    return status ? handler.rebootStatusGet(handler.devID, status) : refuseNullPointer(__func__);
}

int qfxWdtRebootStatusClear()
{
    if (!handler.rebootStatusClear)
        return wdtRefuse(kWdtNotSupported, __func__, "Feature not supported");
    return handler.rebootStatusClear(handler.devID);
}

int qfxWdtCallbackAttach(os::Routine routine, void* argument)
{
    if (!handler.eventReg)
        return wdtRefuse(kWdtNotSupported, __func__, "UNSUPPORTED");
    if (!routine)
        return wdtRefuse(kWdtBadFirstParameter, __func__, "NULL funcptr");
    const Holding guard(handler.sem);
    if (handler.key != 0)
        return refuseLocked();
    if (handler.isrDefJob.routine)
        return wdtRefuse(kWdtCallbackAttached, __func__, "CallBack already attached");
    handler.isrDefJob = {routine, argument};
    return os::kOk;
}

int qfxWdtCallbackDetach()
{
    if (!handler.eventReg)
        return wdtRefuse(kWdtNotSupported, __func__, "UNSUPPORTED");
    const Holding guard(handler.sem);
    if (handler.key != 0)
        return refuseLocked();
    if (!handler.isrDefJob.routine)
        return wdtRefuse(kWdtNoCallback, __func__, "no callBack attached");
    handler.isrDefJob = {};
    return os::kOk;
}

int qfxWdtEvent(int /*bank*/)
{
    if (!handler.isrDefJob.routine)
        return wdtRefuse(kWdtNoCallback, __func__, "no Callback");
    os::isrDeferJobAdd(handler.queueId, &handler.isrDefJob);
    return os::kOk;
}

int qfxWdtLock(std::uint32_t* key)
{
    if (!key)
        return refuseNullPointer(__func__);
    if (!handler.devID)
        return wdtRefuse(kWdtNotSupported);
    const Holding guard(handler.sem);
    if (handler.key != 0)
        return wdtRefuse(kWdtLocked, __func__, "device already locked");

    *key = handler.key = kKeyTag | static_cast<std::uint16_t>(os::tickGet());
    if (handler.lock) {
        wdtLogProgress(__func__, "Calling driver lock");
        handler.hwLocked = handler.lock(handler.devID) == os::kOk;
    }
    return os::kOk;
}

int qfxWdtUnlock(std::uint32_t key)
{
    if (!handler.devID)
        return wdtRefuse(kWdtNotSupported);
    const Holding guard(handler.sem);
    if (key == 0 || key != handler.key)
        return wdtRefuse(key != 0 && handler.key == 0 ? kWdtNotLocked : kWdtBadFirstParameter, "qfxWdtLock",
                         "wrong key");

    if (handler.hwLocked) {
        if (!handler.unlock)
            return wdtRefuse(kWdtNotSupported, __func__, "cannot unlock HW");
        wdtLogProgress("qfxWdtLock", "Calling driver unlock");
        if (const int status = handler.unlock(handler.devID); status != os::kOk)
            return status;
        handler.hwLocked = false;
    }
    handler.key = 0;
    return os::kOk;
}

} // namespace korva
