#include "installer/auto_extract.h"

#include "foundation/executive/process.h"
#include "foundation/support/file.h"
#include "foundation/time/clock.h"
#include "installer/baud_sync.h"
#include "installer/firmware_files.h"
#include "installer/key_prompt.h"
#include "installer/manifest.h"
#include "installer/package.h"
#include "installer/package_process.h"
#include "installer/restore.h"
#include "korva8360/version_report.h"
#include "os/board.h"

namespace korva {
namespace {

constexpr int kInstallerPriority = 100;
constexpr int kSecondsToStop = 3;
constexpr int kTicksBeforeReboot = 500;
constexpr char kPartNumber[] = "0001";

enum class Phase { only, first, second };

struct Update {
    ReleaseChange change;
    Phase phase;
    std::uint32_t startTime;
};

Update planUpdate(int target)
{
    Update update{{releaseOf(os::sysBspRev()), target}, Phase::only, rtc_counter()};
    if (takeSecondPhaseRequest())
        update.phase = Phase::second;
    else if (needsTwoPhases(update.change))
        update.phase = Phase::first;

    const bool second = update.phase == Phase::second;
    os::printf("\n\nAutoExtract KFW%s_%d %s:\n", kPartNumber, target, second ? "continue" : "start");
    // An update that was interrupted under its new kernel has lost its phase, but not its starting point.
    if (update.phase != Phase::first)
        update.change.running = keptRunningRelease(second).value_or(update.change.running);
    return update;
}

int manifestFlags(Phase phase)
{
    if (phase == Phase::first)
        return kDeferApplications | kDeferPackage;
    return phase == Phase::second ? kSkipKernel : 0;
}

bool engineerStops()
{
    constexpr std::uint8_t kCtrlE = 0x05;
    constexpr std::uint8_t kStopKeys[] = {kCtrlE, kEndOfKeys};
    if (promptForKeys("\nPress Ctrl-E to stop AutoExtract\r\n", kSecondsToStop, kStopKeys) == kCtrlE) {
        os::puts("AutoExtraction stopped - entering KORV Shell\n");
        return true;
    }
    os::puts("\n\nContinue with auto-extraction\n");
    os::puts("\n*****************************************");
    os::puts("\nDO NOT POWER OFF OR RESTART THE DEVICE!!!");
    os::puts("\n*****************************************\n");
    return false;
}

void provideFirmwareDirectories()
{
    if (fileExists(kPrimaryBank))
        return;
    os::printf("Firmware directory '%s/' does not exist...\n", kPrimaryBank);
    aeCreateFirmwareDir();
    adoptRootFirmware();
    os::printf("\n");
}

void showElapsedTime(const Update& update)
{
    os::printf("\nElapsed time: %u\r\n", rtc_counter() - update.startTime);
}

std::optional<ManifestLocations> installFiles(const Update& update)
{
    if (update.phase == Phase::first)
        backupRunVerFile(update.change.running);
    provideFirmwareDirectories();
    if (update.phase != Phase::second && !returnConfigurationToTffs0(update.change))
        return std::nullopt;

    auto locations = runManifest(manifestFlags(update.phase));
    if (!locations)
        return std::nullopt;
    if (update.phase == Phase::first)
        requestSecondPhase();
    showElapsedTime(update);
    return locations;
}

bool restoreCustomerFiles(ReleaseChange change)
{
    if (hspProcessFlag & kPackageAlreadyDone)
        return true;
    if (!restoreSecurityFiles(change))
        return false;
    if (!restoreConfiguration(change))
        cfgInstalled = 0;
    return true;
}

void awaitPowerCycle(const Update& update)
{
    const PowerCycleNotice notice = powerCycleNotice();
    os::printf("\n\n%s\n", notice.stars);
    os::printf("\nAutoExtract KFW%s_%d complete:\n", kPartNumber, update.change.target);
    os::printf("\n%s\n", notice.request);
    os::printf("\n\n%s\n", notice.stars);
    showElapsedTime(update);
    suspend_p(Pid::none);
}

} // namespace

int installRelease(int target)
{
    const Update update = planUpdate(target);
    if (update.phase != Phase::first && syncBaudRate(target, update.change.running) != 0)
        return -1;

    os::taskPrioritySet(os::TaskId::none, kInstallerPriority);
    if (engineerStops())
        return 0;

    const auto locations = installFiles(update);
    if (!locations)
        return -1;
    const bool hasPackage = !locations->hsp.empty();
    if (hasPackage && !restoreCustomerFiles(update.change))
        return -1;
    if (update.phase != Phase::first)
        forgetRunningRelease();

    // A region may be erased after a failure. The shell can mend that; a reboot could not.
    if (hasPackage && !runPackageProcess(locations->hsp, target))
        return -1;
    if (hspProcessFlag & kPmcFpgaProgrammed)
        awaitPowerCycle(update);

    os::puts("\r\nRebooting...\r");
    os::taskDelay(kTicksBeforeReboot);
    os::reboot();
}

int korvaAutoExtract()
{
    return installRelease(kBuild.targetVersion);
}

} // namespace korva
