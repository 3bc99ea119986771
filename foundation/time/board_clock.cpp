#include "foundation/time/board_clock.h"

#include "foundation/system/debug.h"
#include "foundation/time/clock.h"
#include "os/clock.h"
#include "os/fpga.h"
#include "os/io.h"

#include <optional>

namespace korva {
namespace {

constexpr int kTaskPriority = 100;
constexpr std::size_t kTaskStack = 4096;
constexpr int kSecondsBetweenWrites = 60;

struct Updates {
    os::SemId due{};
    os::WdId afterLastSetting{};
    os::TaskId task{};
    std::optional<std::uint32_t> lastImmediateWrite;
} updates;

void trace(const char* line)
{
    if (korvaDbg & kDebugExecutive)
        os::puts(line);
}

void wakeTask(void*)
{
    os::semGive(updates.due);
}

void rtcUpdateTask(void*)
{
    while (os::semTake(updates.due, os::kWaitForever) == os::kOk) {
        trace("rtcUpdateTask: setting RTC");
        const auto [date, time, milliseconds] = currentMoment();
        // A time that the board's clock cannot hold must not keep it from taking the next one.
        if (os::qfxRtcDateTimeSet(date.year, date.month, date.day, time.hour, time.minute, time.second) == os::kError)
            trace("rtcUpdateTask: qfxRtcDateTimeSet() fails");
    }
    trace("rtcUpdateTask: semTake() fails");
}

} // namespace

bool startBoardClockUpdates()
{
    updates = {os::semBCreate(os::Queueing::priority, os::SemState::empty), os::wdCreate()};
    if (updates.due == os::SemId::none || updates.afterLastSetting == os::WdId::none)
        return false;
    updates.task = os::taskSpawn("rtcUpdateTask", kTaskPriority, kTaskStack, rtcUpdateTask);
    return updates.task != os::TaskId::none;
}

void stopBoardClockUpdates()
{
    if (updates.task != os::TaskId::none)
        os::taskDelete(updates.task);
    os::wdDelete(updates.afterLastSetting);
    os::semDelete(updates.due);
    updates = {};
}

void scheduleBoardClockUpdate()
{
    if (updates.task == os::TaskId::none)
        return;
    const int interval = kSecondsBetweenWrites * os::sysClkRateGet();
    const std::uint32_t now = os::tickGet();
    if (!updates.lastImmediateWrite || now - *updates.lastImmediateWrite >= static_cast<std::uint32_t>(interval)) {
        updates.lastImmediateWrite = now;
        wakeTask(nullptr);
    }
    os::wdStart(updates.afterLastSetting, interval, wakeTask);
}

} // namespace korva
