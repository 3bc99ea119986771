/// "sfd" wipes all that belongs to the customer, and keeps the firmware.
#include "foundation/support/address.h"
#include "foundation/system/command_switches.h"
#include "installer/customer_files.h"
#include "korva8360/boot_environment.h"
#include "korva8360/customer_location.h"
#include "korva8360/time_base.h"
#include "monitor/upcalls.h"
#include "os/files.h"
#include "shell/commands/firmware/firmware_work.h"
#include "shell/commands/handlers.h"
#include "shell/commands/volumes/file_system.h"

#include <algorithm>

namespace korva {
namespace {

constexpr CommandStatus kSizeUnknown = 514;
constexpr CommandStatus kWrongSize = 515;
constexpr CommandStatus kDeclined = 526;

constexpr int kTicksToPrint = 10;
constexpr std::uint32_t kMebibyte = 1024 * 1024;

/// All of the battery-backed memory, of which configuration memory is a part.
constexpr std::uint32_t kNvramBase = 0x50000000;
constexpr std::uint32_t kNvramSize = 32 * kMebibyte;
constexpr std::uint8_t kErased = 0xFF;

/// Should the power fail, the boot monitor finishes the erasing at the next start.
constexpr BraxAssignment braxCmdsErase[] = {
    {"AUTOBOOT_WARM_CMD_00", "fle 1 512 896"},
    {"AUTOBOOT_WARM_CMD_01", "setenv AUTOBOOT_COLD_CMD_00 efn"},
    {"AUTOBOOT_WARM_CMD_02", "saveenv"},
    {"AUTOBOOT_WARM_CMD_03", "boot"},
    {"AUTOBOOT_WARM_CMD_04", ""},
    {"AUTOBOOT_COLD_CMD_00", "warmboot"},
};
constexpr BraxAssignment braxCmdsEfn[] = {
    {"AUTOBOOT_COLD_CMD_00", "efn"}, {"AUTOBOOT_WARM_CMD_00", ""}, {"AUTOBOOT_WARM_CMD_01", ""},
    {"AUTOBOOT_WARM_CMD_02", ""},    {"AUTOBOOT_WARM_CMD_03", ""},
};

void sayDone(const char* text = " .. Done")
{
    os::puts(text);
    os::taskDelay(kTicksToPrint);
}

CommandStatus checkUserVolume(bool anySize)
{
    std::uint32_t unitSize = 0;
    std::uint32_t size = 0;
    if (korvaGetUserVolumeSize(&unitSize, &size) != 0)
        return fail(kSizeUnknown, "ERROR: Could not get '%s' volume size", korvaUserVolumeName);
    if (!anySize && size != kUserVolumeSize)
        return fail(kWrongSize, "ERROR: '%s' Volume size (%u) is not correct (Expecting:%u)", korvaUserVolumeName,
                    size / kMebibyte, kUserVolumeSize / kMebibyte);
    return refusedForFirmwareOnUser() ? kFirmwareOnUserVolume : kSuccess;
}

void clearNvram()
{
    os::printf("B) Clearing NVRAM...");
    std::fill_n(fromAddress<std::uint8_t>(kNvramBase), kNvramSize, kErased);
    sayDone(" Done");
}

void updateBraxVars(const char* heading, std::span<const BraxAssignment> list)
{
    os::printf("%s", heading);
    for (const auto& [name, value] : list) {
        os::printf("    Set '%s' = '%s'\n", name, value);
        qfxUpdateBRAXEnvVar(name, value);
    }
    sayDone();
}

bool eraseUserVolume()
{
    os::printf("\nD) Erasing '%s' Volume...\n", korvaUserVolumeName);
    const std::uint32_t start = korvaTickGet();
    if (eraseVolume(kUserDrive) != 0)
        return false;
    const std::uint32_t milliseconds = korvaTickGet() - start;
    const std::uint32_t seconds = milliseconds / 1000;
    os::printf("Erase time:%02u:%02u.%03us\n", seconds / 60, seconds % 60, milliseconds % 1000);
    sayDone();
    return true;
}

/// Flash that could not be erased is formatted all the same, so that the controller has a /user.
CommandStatus wipeUserVolume()
{
    updateBraxVars("C) Setting Power-fail BRAX commands...\n", braxCmdsErase);
    const bool erased = eraseUserVolume();
    updateBraxVars("\nE) Removing Power-fail BRAX commands...\n", braxCmdsEfn);

    os::printf("\nF) ");
    if (korvaFormatVolume_UserHrfs() != 0)
        return kVolumeWorkFailed;
    os::puts(" .. Done");
    return erased ? kSuccess : fail(kVolumeWorkFailed, "ERROR: '%s' could not be erased", korvaUserVolumeName);
}

bool hasOtherFormatThanDos(const char* volume)
{
    os::FileStatus status{};
    return os::stat(volume, &status) == os::kOk && status.volumeFormat &&
           std::string_view(status.volumeFormat) != kDosFormatName;
}

/// Says what becomes of /tffs0, and gives the journal operations for it.
std::string planForTffs0(bool userOnly, bool reformat)
{
    if (userOnly) {
        os::puts("\nG) Volume '/tffs0' not changed");
        return "";
    }
    if (!reformat && !hasOtherFormatThanDos(korvaTffsVolumeName)) {
        os::puts("\nG) Volume '/tffs0' already formatted as DOS: No change required");
        return "";
    }
    os::puts("\nG) Reformatting '/tffs0' ...");
    return "2=USER;3=TFFS0;4=TFFS0,DOS;2=TFFS0;";
}

} // namespace

CommandStatus SFD(int userOnly, int reformatTffs0, int skipSizeCheck)
{
    const FirmwareWork work;
    if (!work.admitted())
        return kFirmwareBusy;
    if (const CommandStatus status = checkUserVolume(skipSizeCheck != 0); status != kSuccess)
        return status;

    const CtrlCBlocked uninterrupted;
    os::printf("\nA) Shutting down tasks...");
    setAutoLogoutTime(0);
    deleteTasks(J685_deleteTaskNames);

    clearNvram();
    korvaDeleteCustomerFiles(0, nullptr);
    korvaCusFileLoc_Delete();
    if (const CommandStatus status = wipeUserVolume(); status != kSuccess)
        return status;

    const std::string operations = planForTffs0(userOnly != 0, reformatTffs0 != 0);
    os::taskDelay(kTicksToPrint);
    return runJournal(operations + "1=FLAG_ONLY;5=DELETE_LOG;");
}

CommandStatus sfdCommandFunc(Arguments arguments)
{
    if (arguments.size() > 2)
        return kCommandError;
    const int letter = arguments.size() == 2 ? switchLetter(arguments[1]) : 0;
    if (letter == kNotASwitch)
        return kNotASwitch;
    if (arguments.size() == 2 && letter != 'U' && letter != 'T')
        return kCommandError;
    if (const CommandStatus status = requireVolumeAccess(); status != kSuccess)
        return status;

    const FirmwareWork work;
    if (!work.admitted())
        return kFirmwareBusy;
    os::puts("\nThis command will permanently delete the configuration.");
    if (!korva_ask("Are you sure you wish to continue?", 'y', kOperationAborted))
        return kDeclined;
    return SFD(letter == 'U', letter == 'T', 0);
}

} // namespace korva
