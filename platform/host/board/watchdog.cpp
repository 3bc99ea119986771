/*
 * Simulates the FPGA's watchdog by comparing its registers with the values last seen and running
 * kernel alarms for the warning and the reset. Driver methods write the registers, and
 * `sampleWatchdogRegisters` turns a kick or a changed mode or timeout into a fresh count. The
 * sampler runs after each driver write to the FPGA and, once a count has begun, also at regular
 * intervals. All state sits in one `Watchdog` instance.
 */
#include "platform/host/board/watchdog.h"

#include "os/fpga.h"
#include "os/io.h"
#include "os/watchdog.h"
#include "platform/host/board/fpga.h"
#include "platform/host/kernel/scheduler.h"

namespace host {
namespace {

constexpr std::uint32_t kMicrosecondsPerTick = 1'000'000 / kTicksPerSecond;
// One unit of the timeout register. Its 16 bits reach up to 65535 * 5000 = 327,675,000
// microseconds, which still fits in 32 bits.
constexpr std::uint32_t kStepMicroseconds = 5000;
constexpr std::uint32_t kLongestTime = UINT16_MAX * kStepMicroseconds;
// A kick written as plain memory may be noticed this many ticks late.
constexpr int kSamplingTicks = 250;

struct Watchdog {
    std::uint16_t mode = 0;
    std::uint16_t timeout = 0;
    std::uint32_t warningTime = 0;
    bool causedLastReset = false;
    int (*warningHandler)(int bank) = nullptr;
    // Running out happens at interrupt level, so the reboot is handed over as a job instead of
    // being done on the spot.
    std::function<void()> reset = [] { os::excJobAdd([](void*) { os::reboot(); }, nullptr); };
    Alarm expiry;
    Alarm warning;
    Alarm sampling;
};

Watchdog& watchdog()
{
    // Never destroyed: at exit, the clock that its alarms belong to may be gone already.
    static auto* instance = new Watchdog;
    return *instance;
}

void sampleRegularly()
{
    watchdog().sampling.start(kSamplingTicks, [] {
        // The alarm is started again before the sampling, so that `countAfresh`, if it is reached
        // from there, finds it running and does not start it a second time.
        sampleRegularly();
        sampleWatchdogRegisters();
    });
}

// Both alarms are cancelled before the mode is looked at, which is how switching off stops a
// count. A timeout of 0 does not count either.
void countAfresh(Watchdog& state)
{
    state.expiry.cancel();
    state.warning.cancel();
    if (state.mode != os::kFpgaWatchdogOn || state.timeout == 0)
        return;
    state.expiry.start(state.timeout * kStepMicroseconds / kMicrosecondsPerTick, [] { watchdog().reset(); });
    // The warning is timed from the kick, not back from the reset: with 1,000,000 and 600,000
    // microseconds it comes 0.6 s after the kick. A handler registered during a count that began
    // without one is first used by the next count.
    if (state.warningTime != 0 && state.warningHandler)
        state.warning.start(state.warningTime / kMicrosecondsPerTick, [] { watchdog().warningHandler(0); });
    if (!state.sampling.running())
        sampleRegularly();
}

// The driver's methods.

int majorVersion(os::VxbDevice*)
{
    return os::kWdtDriverMajorVersion;
}

int kick(os::VxbDevice*)
{
    return os::qfxFpgaWrite(os::kFpgaWatchdogKick, os::kFpgaWatchdogOn);
}

// The registers are set without any reaction, and the closing kick makes the sampler take up both
// and count afresh even if neither has changed. Times are rounded down to whole steps: 12,000
// microseconds become 2 steps, which `rebootTimeGet` reports as 10,000.
int start(os::VxbDevice* device, std::uint32_t rebootTime, std::uint32_t warningTime)
{
    watchdog().warningTime = warningTime;
    setFpgaRegister(os::kFpgaWatchdogTimeout, rebootTime / kStepMicroseconds);
    setFpgaRegister(os::kFpgaWatchdogMode, os::kFpgaWatchdogOn);
    return kick(device);
}

int stop(os::VxbDevice*)
{
    // Goes through the driver call, whose sampling sees the changed mode and cancels the alarms.
    return os::qfxFpgaWrite(os::kFpgaWatchdogMode, 0);
}

int rebootTimeGet(os::VxbDevice*, std::uint32_t* time)
{
    *time = fpgaRegister(os::kFpgaWatchdogTimeout) * kStepMicroseconds;
    return os::kOk;
}

int warningTimeGet(os::VxbDevice*, std::uint32_t* time)
{
    *time = watchdog().warningTime;
    return os::kOk;
}

// The shortest reboot time is one step, while a warning time may be 0, which means no warning.
template <std::uint32_t Shortest>
int rangeGet(os::VxbDevice*, std::uint32_t* minimum, std::uint32_t* maximum)
{
    *minimum = Shortest;
    *maximum = kLongestTime;
    return os::kOk;
}

int rebootStatusGet(os::VxbDevice*, int* status)
{
    *status = watchdog().causedLastReset ? 1 : 0;
    return os::kOk;
}

int rebootStatusClear(os::VxbDevice*)
{
    watchdog().causedLastReset = false;
    return os::kOk;
}

int registerEvent(os::VxbDevice*, int (*handler)(int bank))
{
    watchdog().warningHandler = handler;
    return os::kOk;
}

int show(os::VxbDevice* device, int /*verbosity*/)
{
    os::printf("\t%s, driver version %d\n", device->driverName, majorVersion(device));
    return os::kOk;
}

// The hardware has no lock, and one switch for the warning and the reset.
const os::VxbDeviceMethod kMethods[] = {
    {os::vxbVersionMajor_desc, os::asHandler(majorVersion)},
    {os::vxbWdtShow_desc, os::asHandler(show)},
    {os::vxbWdtMethodStart_desc, os::asHandler(start)},
    {os::vxbWdtMethodRebootAndWarningTimeSet_desc, os::asHandler(start)},
    {os::vxbWdtMethodStop_desc, os::asHandler(stop)},
    {os::vxbWdtMethodIsrDisable_desc, os::asHandler(stop)},
    {os::vxbWdtMethodKick_desc, os::asHandler(kick)},
    {os::vxbWdtMethodRebootTimeGet_desc, os::asHandler(rebootTimeGet)},
    {os::vxbWdtMethodWarningTimeGet_desc, os::asHandler(warningTimeGet)},
    {os::vxbWdtMethodRebootRangeGet_desc, os::asHandler(rangeGet<kStepMicroseconds>)},
    {os::vxbWdtMethodWarningRangeGet_desc, os::asHandler(rangeGet<0>)},
    {os::vxbWdtMethodRebootStatusGet_desc, os::asHandler(rebootStatusGet)},
    {os::vxbWdtMethodRebootStatusClear_desc, os::asHandler(rebootStatusClear)},
    {os::vxbWdtMethodEventRegister_desc, os::asHandler(registerEvent)},
    {},
};

} // namespace

os::VxbDevice& powerOnWatchdog(bool causedLastReset)
{
    static os::VxbDevice device{nullptr, "fpgaWatchdog", nullptr, kMethods};
    watchdog().causedLastReset = causedLastReset;
    return device;
}

// The function is looked up when the time runs out, so it may be replaced during a count. It must
// not be empty, since it is called unchecked.
void onWatchdogReset(std::function<void()> reset)
{
    watchdog().reset = std::move(reset);
}

void sampleWatchdogRegisters()
{
    Watchdog& state = watchdog();
    const std::uint16_t mode = fpgaRegister(os::kFpgaWatchdogMode);
    const std::uint16_t timeout = fpgaRegister(os::kFpgaWatchdogTimeout);
    const bool kicked = fpgaRegister(os::kFpgaWatchdogKick) == os::kFpgaWatchdogOn;
    // Cleared once read, so that one kick restarts the count once. Writes to unrelated registers
    // also lead here and leave the count running.
    setFpgaRegister(os::kFpgaWatchdogKick, 0);
    if (kicked || mode != state.mode || timeout != state.timeout) {
        state.mode = mode;
        state.timeout = timeout;
        countAfresh(state);
    }
}

} // namespace host
