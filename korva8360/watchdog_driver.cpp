// Finding the watchdog's driver among the devices, and the library's log.
#include "korva8360/watchdog.h"
#include "korva8360/watchdog_handler.h"
#include "os/io.h"

namespace korva {

// Zeroed until `qfxWdtFind` fills it: each driver method is null and both ranges admit any time.
WdtHandler qfxWdtHandler{};
// At 9 both errors (level 1) and progress (level 9) are logged; from 1 to 8 only errors are.
int qfxWdtApiDebugLevel = 9;

namespace {

constexpr int kErrorLevel = 1;
constexpr int kProgressLevel = 9;
constexpr int kDeferPerCpu = 1;

// Serves `qfxWdtFind` as its `found` flag, so the first device accepted sets it. A search that
// finds none leaves it false, and `qfxWdtInit` may be tried again.
bool initialised = false;

// The type to cast to is deduced from the field being filled. A method the driver lacks leaves
// null there.
template <typename Method>
bool fetch(const os::VxbDevice* device, const char* methodId, Method*& method)
{
    method = reinterpret_cast<Method*>(os::vxbDevMethodGet(device, methodId));
    return method != nullptr;
}

bool fetchEssentialMethods(WdtHandler& handler, os::VxbDevice* device)
{
    if (!fetch(device, os::vxbWdtMethodStart_desc, handler.start))
        return false;
    // Asked only after the start method was found, so that devices which are no watchdog are
    // passed over without logging a mismatch.
    os::WdtAction* majorVersion = nullptr;
    if (!fetch(device, os::vxbVersionMajor_desc, majorVersion) || majorVersion(device) != os::kWdtDriverMajorVersion) {
        wdtLogError("qfxWdtInit", "API / driver version mismatch");
        return false;
    }
    return fetch(device, os::vxbWdtMethodStop_desc, handler.stop) &&
           fetch(device, os::vxbWdtMethodKick_desc, handler.kick);
}

// The results are ignored on purpose: a null field is how callers learn that a method is missing.
void fetchOptionalMethods(WdtHandler& handler, const os::VxbDevice* device)
{
    fetch(device, os::vxbWdtMethodIsrDisable_desc, handler.isrDisable);
    fetch(device, os::vxbWdtMethodRebootTimeGet_desc, handler.rebootTimeGet);
    fetch(device, os::vxbWdtMethodWarningTimeGet_desc, handler.warningTimeGet);
    fetch(device, os::vxbWdtMethodRebootAndWarningTimeSet_desc, handler.rebootAndWarningTimeSet);
    fetch(device, os::vxbWdtMethodRebootRangeGet_desc, handler.rebootRangeGet);
    fetch(device, os::vxbWdtMethodWarningRangeGet_desc, handler.warningRangeGet);
    fetch(device, os::vxbWdtMethodRebootStatusGet_desc, handler.rebootStatusGet);
    fetch(device, os::vxbWdtMethodRebootStatusClear_desc, handler.rebootStatusClear);
    fetch(device, os::vxbWdtMethodLock_desc, handler.lock);
    fetch(device, os::vxbWdtMethodUnlock_desc, handler.unlock);
    fetch(device, os::vxbWdtMethodEventRegister_desc, handler.eventReg);
    fetch(device, os::vxbWdtShow_desc, handler.show);
}

// A failed call may already have written one bound, so the fallback is a fresh range, 0 to
// `UINT32_MAX`, which refuses no time.
WdtRange askRange(os::VxbDevice* device, os::WdtRangeGet* method)
{
    WdtRange range;
    return method && method(device, &range.minimum, &range.maximum) == os::kOk ? range : WdtRange{};
}

void log(int level, const char* routine, const char* text)
{
    if (qfxWdtApiDebugLevel >= level)
        os::logMsg("%s : %s\n", routine, text);
}

} // namespace

int qfxWdtFind(os::VxbDevice* device, bool* found)
{
    WdtHandler handler{};
    if (*found || !fetchEssentialMethods(handler, device))
        return os::kError;
    // Created only for a device that passed the checks, and full, so that the first taker does not
    // block.
    handler.sem = os::semBCreate(os::Queueing::fifo, os::SemState::full);
    if (handler.sem == os::SemId::none)
        return os::kError;

    wdtLogProgress("wdtFind", "Found the device");
    handler.devID = device;
    fetchOptionalMethods(handler, device);
    os::isrDeferLibInit(kDeferPerCpu);
    handler.queueId = os::isrDeferQueueGet(device, 0, 0, kDeferPerCpu);
    handler.rebootRange = askRange(device, handler.rebootRangeGet);
    handler.warningRange = askRange(device, handler.warningRangeGet);
    // A driver that refuses the registration is treated like one without events.
    if (handler.eventReg && handler.eventReg(device, qfxWdtEvent) != os::kOk)
        handler.eventReg = nullptr;

    // The record is built in a local copy and published here, so a device that is turned down
    // leaves the shared one untouched.
    qfxWdtHandler = handler;
    *found = true;
    return os::kOk;
}

int qfxWdtInit(int spawn, const char* taskName, int priority, std::uint32_t kickPeriod, std::uint32_t rebootTime,
               std::uint32_t warningTime, int lockDown)
{
    if (initialised)
        return os::kError;
    os::vxbDevIterate([](os::VxbDevice* device, void*) { qfxWdtFind(device, &initialised); }, nullptr);
    if (!initialised) {
        wdtLogError("qfxWdtInit", "no Watchdog device");
        return os::kError;
    }
    if (spawn != 0) {
        qfxWdtServiceTaskStart(taskName, static_cast<std::uint8_t>(priority), kickPeriod, rebootTime, warningTime,
                               lockDown);
    }
    // Says that a device was found, not that the service task started.
    return os::kOk;
}

void wdtLogError(const char* routine, const char* text)
{
    log(kErrorLevel, routine, text);
}

void wdtLogProgress(const char* routine, const char* text)
{
    log(kProgressLevel, routine, text);
}

int wdtRefuse(int error)
{
    os::errnoSet(error);
    return os::kError;
}

int wdtRefuse(int error, const char* routine, const char* reason)
{
    // Logged first, so that nothing the logging does to the error number can replace the one set
    // next.
    wdtLogError(routine, reason);
    return wdtRefuse(error);
}

} // namespace korva
