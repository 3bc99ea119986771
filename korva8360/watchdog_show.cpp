/*
 * Prints a report on the watchdog: the API's version, the driver's own part, then the operating
 * ranges, the current times, the callback, the lock and the service task. `qfxWdtShow` calls one
 * helper for each section, and they read the shared record through a const reference. What follows
 * the version depends on the driver's show method being there and succeeding.
 */
#include "foundation/support/address.h"
#include "korva8360/watchdog.h"
#include "korva8360/watchdog_handler.h"
#include "os/io.h"
#include "os/symbols.h"

namespace korva {
namespace {

constexpr int kApiMajor = 2;
constexpr int kApiMinor = 0;
constexpr int kApiServicePack = 3;

const WdtHandler& handler = qfxWdtHandler;

void showTime(const char* label, std::uint32_t time)
{
    os::printf("\t        %-18s: %u us\n", label, time);
}

// Asks the driver again instead of using the ranges kept in the record. Those fall back to 0 and
// `UINT32_MAX` when the driver gives none, and could not be told from real limits.
void showRange(os::WdtRangeGet* method, const char* minimumLabel, const char* maximumLabel, const char* kind)
{
    WdtRange range;
    if (!method || method(handler.devID, &range.minimum, &range.maximum) != os::kOk) {
        os::printf("\t        No driver info on %s range\n", kind);
        return;
    }
    showTime(minimumLabel, range.minimum);
    showTime(maximumLabel, range.maximum);
}

void showCallback(const os::IsrDeferJob& callback)
{
    if (!callback.routine) {
        os::puts("\t        No callback attached");
        return;
    }
    const auto* routine = reinterpret_cast<const void*>(callback.routine);
    // An argument is any word, not necessarily an address.
    const auto argument = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(callback.argument));
    std::string name;
    void* nearest = nullptr;
    // The lookup may yield a symbol that merely lies near the routine. Its name is printed only if
    // the addresses are equal; otherwise the bare address is shown.
    if (os::symByValueFind(routine, &name, &nearest) == os::kOk && nearest == routine) {
        os::printf("\t        Callback Attached : %s( 0x%x ) \n", name.c_str(), argument);
        return;
    }
    os::printf("\t        Callback function : 0x%08x\n", toAddress(routine));
    os::printf("\t        Callback argument : 0x%x\n", argument);
}

void showParameters()
{
    if (!handler.running) {
        os::puts("\t    Watchdog is not running");
        return;
    }
    os::puts("\t    Watchdog is running with the following parameters");
    showTime("Reboot Time", handler.rebootCurr);
    // A warning time of 0 means that no warning is raised, so the callback is left out too.
    if (handler.warningCurr == 0) {
        os::puts("\t        Warning disabled");
        return;
    }
    showTime("Warning Time", handler.warningCurr);
    showCallback(handler.isrDefJob);
}

void showLocking()
{
    os::puts("\t    Device Locking:");
    if (handler.key == 0) {
        os::puts("\t        Device is unlocked");
        return;
    }
    os::printf("\t        Device is API software locked (key = %u)\n", handler.key);
    // The key alone makes the software lock, with or without help from the driver. A driver that
    // has a lock method but does not hold its lock is reported as failed.
    if (!handler.lock)
        os::puts("\t        No driver lock available");
    else
        os::printf("\t        Driver / device lock %s\n", handler.hwLocked ? "is also locked" : "failed");
}

void showServiceTask()
{
    os::puts("\t    Service Task: ");
    int priority = 0;
    // Reading the priority also tests whether the recorded task still exists.
    if (handler.sTaskId == os::TaskId::none || os::taskPriorityGet(handler.sTaskId, &priority) != os::kOk) {
        os::puts("\t        Service task not running");
        return;
    }
    os::printf("\t        Task Name              : \"%s\"\n", os::taskName(handler.sTaskId));
    os::printf("\t        Task ID                : 0x%x\n", number(handler.sTaskId));
    os::printf("\t        Task Priority          : %d\n", priority);
    os::printf("\t        Service (kick) Period  : %u us\n", handler.sKickT);
}

} // namespace

int qfxWdtShow()
{
    os::printf("\n  Watchdog API v%d.%d SP%d\n", kApiMajor, kApiMinor, kApiServicePack);
    // Without this the report is the version and an empty line, and the result is still `os::kOk`.
    if (handler.show && handler.show(handler.devID, 1) == os::kOk) {
        os::puts("\t    Valid Operating Ranges: ");
        showRange(handler.rebootRangeGet, "Reboot Time Min", "Reboot Time Max", "reboot");
        showRange(handler.warningRangeGet, "Warning Time Min", "Warning Time Max", "warning");
        showParameters();
        showLocking();
        showServiceTask();
    }
    os::puts("");
    return os::kOk;
}

} // namespace korva
