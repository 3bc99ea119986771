/*
 * Keeps the FPGA's registers as one array of big-endian bytes that is also mapped into the
 * simulated address space, so that driver calls and plain memory accesses reach the same bytes.
 * Driver calls check the register number first, and writes through them end by letting the
 * watchdog look at its registers. The calendar clock is held as the time at which the uptime was
 * zero; adding the uptime gives the present time. Until `powerOnRealTimeClock` has mapped the
 * state file, saving the clock stores nothing.
 */
#include "platform/host/board/fpga.h"

#include "os/clock.h"
#include "os/fpga.h"
#include "platform/host/board/watchdog.h"
#include "platform/host/kernel/address_space.h"
#include "platform/host/kernel/scheduler.h"
#include "platform/host/storage/state_file.h"

#include <boost/endian/conversion.hpp>

#include <array>
#include <optional>

namespace host {
namespace {

using namespace std::chrono;

constexpr std::uint32_t kBoardConfig = 0x000;
constexpr std::uint32_t kBoardStatus = 0x002;
constexpr std::uint32_t kVersion = 0x004;
constexpr std::uint32_t kSwitchStatus = 0x67C;
constexpr std::uint32_t kBoardId = 0x700;
constexpr std::uint32_t kNvramRevision = 0x800;

struct ResetValue {
    std::uint32_t reg;
    std::uint16_t value;
};

// Registers that are not listed start at 0.
constexpr ResetValue kResetValues[] = {
    {kBoardConfig, 0x4000},                          // The 667 MHz processor.
    {kBoardStatus, 0x0020},                          // A good IRIG-B signal.
    {kVersion, 0x0107},     {kSwitchStatus, 0x8000}, // The switch points at this controller.
    {kBoardId, 0x0020},     {kNvramRevision, 0x0011},
};

/// What a clock shows that has never been set.
constexpr sys_seconds kFactoryTime = sys_days(2019y / January / 1);

std::array<std::uint8_t, os::kFpgaSize> registers;

struct RealTimeClock {
    std::span<std::uint8_t> stored; ///< Seconds since 1970, or 0.
    sys_seconds atPowerOn = kFactoryTime;
} realTimeClock;

// Registers are 16 bits wide and lie at even byte offsets: 0x67C is one, 0x67D is not. Driver
// calls test this before they touch the array.
bool isRegister(std::uint32_t reg)
{
    return reg < registers.size() && reg % sizeof(std::uint16_t) == 0;
}

} // namespace

void powerOnFpga()
{
    registers = {};
    for (const auto& [reg, value] : kResetValues)
        setFpgaRegister(reg, value);
    // Taken out first, so that powering on again does not leave two windows at the same base.
    removeWindow(os::kFpgaBase);
    addWindow(os::kFpgaBase, registers, Access::readWrite);
}

std::uint16_t fpgaRegister(std::uint32_t reg)
{
    return boost::endian::load_big_u16(&registers.at(reg));
}

void setFpgaRegister(std::uint32_t reg, std::uint16_t value)
{
    boost::endian::store_big_u16(&registers.at(reg), value);
}

void powerOnRealTimeClock()
{
    realTimeClock.stored = mapStateFile("rtc.bin", sizeof(std::int64_t), 0);
    // A count of zero or less stands for a clock that was never set, and leaves the factory time
    // in place.
    if (const std::int64_t stored = boost::endian::load_big_s64(realTimeClock.stored.data()); stored > 0)
        realTimeClock.atPowerOn = sys_seconds(seconds(stored));
    os::clock_settime({realTimeClock.atPowerOn.time_since_epoch().count(), 0});
}

void saveRealTimeClock()
{
    const sys_seconds now = realTimeClock.atPowerOn + floor<seconds>(uptime());
    if (!realTimeClock.stored.empty())
        boost::endian::store_big_s64(realTimeClock.stored.data(), now.time_since_epoch().count());
}

} // namespace host

namespace os {
namespace {

/// The latest reading of the microseconds also latches the seconds, so that the two belong to the same instant.
std::optional<std::chrono::seconds> latchedSeconds;

} // namespace

int qfxFpgaSysTimeUsGet(std::uint32_t* microseconds)
{
    host::schedulingPoint();
    const auto now = host::uptime();
    // At an uptime of 12.345678 s this latches 12 and hands out 345678. The remainder is counted
    // in the unit of `uptime()`, which therefore has to be microseconds.
    latchedSeconds = std::chrono::floor<std::chrono::seconds>(now);
    *microseconds = (now - *latchedSeconds).count();
    return kOk;
}

int qfxFpgaSysTimeGet(std::uint32_t* seconds)
{
    host::schedulingPoint();
    *seconds = latchedSeconds.value_or(std::chrono::floor<std::chrono::seconds>(host::uptime())).count();
    // One latch serves one reading. If the microseconds were read at 12.999999 s, the seconds
    // still come out as 12 at 13.000001 s; a further call without a new latch gives the current
    // 13.
    latchedSeconds.reset();
    return kOk;
}

int qfxFpgaBoardConfigGet(std::uint16_t* configuration)
{
    return qfxFpgaRead(host::kBoardConfig, configuration);
}

int qfxFpgaBoardStatusGet(std::uint16_t* status)
{
    return qfxFpgaRead(host::kBoardStatus, status);
}

int qfxFpgaVersionGet(std::uint16_t* version)
{
    return qfxFpgaRead(host::kVersion, version);
}

int qfxFpgaRead(std::uint32_t reg, std::uint16_t* value)
{
    host::schedulingPoint();
    if (!host::isRegister(reg))
        return host::fail(EINVAL);
    *value = host::fpgaRegister(reg);
    return kOk;
}

int qfxFpgaWrite(std::uint32_t reg, std::uint16_t value)
{
    return qfxFpgaModify(reg, value, UINT16_MAX);
}

int qfxFpgaModify(std::uint32_t reg, std::uint16_t value, std::uint16_t mask)
{
    host::schedulingPoint();
    if (!host::isRegister(reg))
        return host::fail(EINVAL);
    // Bits outside the mask keep their value: 0x4000 modified with value 0x0003 and mask 0x000F
    // becomes 0x4003. The scheduling point lies before the read, so no task switch falls between
    // reading and writing back.
    host::setFpgaRegister(reg, (host::fpgaRegister(reg) & ~mask) | (value & mask));
    host::sampleWatchdogRegisters();
    return kOk;
}

int qfxRtcDateTimeSet(int year, int month, int day, int hour, int minute, int second)
{
    namespace chrono = std::chrono;
    const auto within = [](int value, int first, int last) { return value >= first && value <= last; };
    host::schedulingPoint();
    const chrono::year_month_day date{chrono::year(year), chrono::month(month), chrono::day(day)};
    // The plain numbers are checked besides `date.ok()`, because chrono's month and day hold only
    // a small range and may turn 257 into a valid month. `date.ok()` in turn catches days such as
    // 30 February.
    if (!within(year, 1970, 9999) || !within(month, 1, 12) || !within(day, 1, 31) || !date.ok() ||
        !within(hour, 0, 23) || !within(minute, 0, 59) || !within(second, 0, 59))
        return host::fail(EINVAL);

    const auto now = chrono::sys_days(date) + chrono::hours(hour) + chrono::minutes(minute) + chrono::seconds(second);
    // Setting 12:00:00 at an uptime of 90 s stores 11:58:30, to which later readings add the
    // uptime again.
    host::realTimeClock.atPowerOn = now - chrono::floor<chrono::seconds>(host::uptime());
    host::saveRealTimeClock();
    return kOk;
}

} // namespace os
