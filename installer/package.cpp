#include "installer/package.h"

#include "foundation/config/system_pointers.h"
#include "foundation/time/clock.h"
#include "installer/baud_sync.h"
#include "installer/package_items.h"
#include "installer/region_steps.h"
#include "korva8360/boot_environment.h"
#include "korva8360/watchdog.h"
#include "monitor/upcalls.h"

namespace korva {
namespace {

constexpr int kInstallerTicksBeforeReset = 2000;
constexpr int kShellTicksBeforeReset = 100;
constexpr int kTicksForReset = 5000;

/// The next start runs the new recovery image, once.
constexpr BraxAssignment eepromCmds[] = {
    {"AUTOBOOT_COLD_CMD_00", "warmboot"}, {"AUTOBOOT_WARM_CMD_00", "setenv AUTOBOOT_COLD_CMD_00 efn"},
    {"AUTOBOOT_WARM_CMD_01", "saveenv"},  {"AUTOBOOT_WARM_CMD_02", "bootm cf000000"},
    {"AUTOBOOT_WARM_CMD_03", ""},
};

bool scheduleRecoveryImage()
{
    const CtrlCBlocked uninterrupted;
    os::puts("Setting BRAX Environment variables:");
    for (const auto& [name, value] : eepromCmds) {
        os::printf("Set '%s' = '%s'\n", name, value);
        if (qfxUpdateBRAXEnvVar(name, value) != 0) {
            os::puts("ERROR: Error occured writing to EEPROM");
            return false;
        }
    }
    markFinished(kEriLetter);
    return true;
}

void askForPowerCycle()
{
    const PowerCycleNotice notice = powerCycleNotice();
    os::printf("\n\n%s\n\nHSP process complete\n%s\n\n%s\n", notice.stars, notice.request, notice.stars);
}

void resetBoard(const ItemResults& results, Caller caller)
{
    const CtrlCBlocked uninterrupted;
    if (caller == Caller::shell)
        os::puts("\nRebooting...");
    if (results.eriProgrammed)
        os::puts("NOTE: The KORVA will reboot into the ERI");
    const Time now = currentMoment().time;
    os::printf("\nVxWorks Watch Dog has been suspended - @%02d:%02d:%02d\n", now.hour, now.minute, now.second);
    if (results.newBaudRate != 0)
        announceBaudChange(results.newBaudRate);

    os::taskDelay(caller == Caller::shell ? kShellTicksBeforeReset : kInstallerTicksBeforeReset);
    isCHCommandIssued = 1;
    forceWatchdogReset();
    os::taskDelay(kTicksForReset);
}

CommandStatus conclude(const ItemResults& results, Caller caller)
{
    if (results.eriProgrammed && !scheduleRecoveryImage())
        return kEnvironmentNotWritten;
    if (results.failed) {
        os::puts("WARNING: An error occured. Please check the error messages and try again");
        return kItemFailed;
    }
    if (results.declined) {
        os::puts("INFO: User aborted at least one operation. Not rebooting");
        return kItemDeclined;
    }
    if (!results.programmed)
        return kSuccess;

    if (caller == Caller::installer && !results.eriProgrammed && (hspProcessFlag & kPmcFpgaProgrammed))
        askForPowerCycle();
    else
        resetBoard(results, caller);
    return kSuccess;
}

} // namespace

std::uint32_t hspProcessFlag = 0;
std::int32_t cfgInstalled = 1;
std::int32_t isCHCommandIssued = 0;

CommandStatus installPackage(const PackageRequest& request)
{
    if (request.listOnly)
        return listPackage(request.path);
    if (!switchToServiceMode()) {
        os::puts("ERROR: Cannot switch to SERVICE_MODE mode");
        return kAccessDenied;
    }

    UnpackedPackage package;
    if (const CommandStatus status = unpackPackage(request.path, &package); status != kSuccess)
        return status;
    return conclude(installItems(package, request), request.caller);
}

CommandStatus aeCH(const char* path, int force, int ask, int listOnly, PmcCallback pmcCallback)
{
    return installPackage({path, force == 1, ask == 1, listOnly == 1, pmcCallback, Caller::installer});
}

PowerCycleNotice powerCycleNotice()
{
    if (cfgInstalled == 1)
        return {"*****************************", "Please cycle the power"};
    return {"****************************************************",
            "Please  cycle the power and then do a serial download"};
}

} // namespace korva
