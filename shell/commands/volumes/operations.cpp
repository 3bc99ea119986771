/// The operations of "fs": the questions around them, and the journal's lists.
#include "foundation/support/file.h"
#include "installer/customer_files.h"
#include "installer/firmware_files.h"
#include "korva8360/customer_location.h"
#include "monitor/security/ssh.h"
#include "monitor/upcalls.h"
#include "shell/commands/firmware/attributes.h"
#include "shell/commands/firmware/firmware_work.h"
#include "shell/commands/volumes/file_system.h"

namespace korva {
namespace {

constexpr CommandStatus kUserVolumeNotCreated = 533;
constexpr CommandStatus kUserVolumeNotValid = 534;
constexpr CommandStatus kErasingDeclined = 537;
constexpr CommandStatus kHrfsNotSupported = 550;
constexpr CommandStatus kNowhereToMove = 562;

constexpr int kTicksToPrint = 10;

/// A format for /tffs0, and the status for each reason not to go on to it.
struct Reformatting {
    int format;
    const char* formatName;
    CommandStatus noUserVolume;
    CommandStatus unreadable;
    CommandStatus unknownFormat;
    CommandStatus alreadyFormatted;
};
constexpr Reformatting kToHrfs{kFormatHrfs, kHrfsFormatName, 542, 544, 546, 548};
constexpr Reformatting kToDos{kFormatDos, kDosFormatName, 535, 532, 536, 533};

bool customerFilesOnUser()
{
    return customerLocation() == korvaUserVolumeName;
}

bool testUserVolume(const char* prefix)
{
    if (korvaValidateUserVolume())
        return true;
    os::printf("Volume '%s' is not valid\n", korvaUserVolumeName);
    os::printf("%s'%s'\n", prefix, korvaUserVolumeName);
    os::puts("Operation stopped\n");
    os::printf("Use 'fs /u' to create/repair '%s'\n\n", korvaUserVolumeName);
    return false;
}

void shutDownTasks(const char* message, std::span<const char* const> names)
{
    os::printf("%s", message);
    stopSSH();
    deleteTasks(names);
}

void shutDownTasks()
{
    shutDownTasks("Shutting down tasks...", J685_deleteTaskNames);
}

/// Asks whether to go on when /tffs0 is in any other state than the other format.
CommandStatus confirmReformatting(const Reformatting& goal, bool* readable)
{
    if (!testUserVolume("Cannot preserve files on "))
        return goal.noUserVolume;

    const auto format = examineVolume(korvaTffsVolumeName);
    *readable = format.has_value();
    CommandStatus doubt = kSuccess;
    if (!format) {
        os::printf("\nError accessing '%s'\n", korvaTffsVolumeName);
        doubt = goal.unreadable;
    } else if (format->empty()) {
        os::printf("Format of Volume '%s' is Unknown.\n", korvaTffsVolumeName);
        doubt = goal.unknownFormat;
    } else if (format == goal.formatName) {
        os::printf("Volume '%s' is already formatted as %s ('%s').\n", korvaTffsVolumeName, formatLabel(goal.format),
                   goal.formatName);
        doubt = goal.alreadyFormatted;
    }
    if (doubt != kSuccess && !korva_ask("Reformat anyways?", 'y', kOperationAborted))
        return doubt;
    os::printf("\n");
    return kSuccess;
}

bool bootromKnowsHrfs()
{
    if (korvaCompareBootromVersion(kFirstHrfsBootrom) == 0)
        return true;
    os::puts("\n** NOTICE **");
    os::printf("  The current BootROM does NOT support HRFS nor booting from '%s'.\n", korvaUserVolumeName);
    os::printf("  The volume '%s' will NOT be reformatted to HRFS.\n", korvaTffsVolumeName);
    os::printf("  Upgraded the BootROM to at least version %s and try again\n\n", kFirstHrfsBootrom);
    return false;
}

bool testHRFSCompatibility()
{
    std::string path = joinPath(kPrimaryBank, kApplicationFile);
    if (!fileExists(path.c_str()))
        path = joinPath(kSecondaryBank, kApplicationFile);
    if (!fileExists(path.c_str()))
        return true;

    std::uint32_t attributes = 0;
    std::uint32_t pairing = 0;
    if (J685_getMd5Flags(path.c_str(), &attributes, &pairing) == 0 &&
        (attributes & kFileSystemAttribute) == kRunsOnHrfs)
        return true;
    os::printf("ERROR: '%s' is not HRFS compatible\n", path.c_str());
    os::printf("       '%s/' cannot be reformatted to HRFS\n", korvaTffsVolumeName);
    return false;
}

CommandStatus formatTffs0(int options)
{
    bool readable = false;
    if (const CommandStatus status = confirmReformatting(kToHrfs, &readable); status != kSuccess)
        return status;
    if (!bootromKnowsHrfs() || !testHRFSCompatibility())
        return kHrfsNotSupported;

    shutDownTasks();
    std::string list = customerFilesOnUser() ? "" : "1=USER;";
    list += "2=USER;";
    list += options & kFsWithoutErasing ? "" : "3=TFFS0;";
    return runJournal(list + "4=TFFS0,HRFS;2=TFFS0;");
}

CommandStatus revertTffs0(int options)
{
    bool readable = false;
    if (const CommandStatus status = confirmReformatting(kToDos, &readable); status != kSuccess)
        return status;
    if (!(options & kFsWithoutAsking)) {
        os::printf("Volume '%s' will be erased and reformatted as DOS('%s').\n", korvaTffsVolumeName, kDosFormatName);
        if (!korva_ask("Do you wish to continue?", 'y', kOperationAborted))
            return kErasingDeclined;
    }

    shutDownTasks();
    const bool onUser = customerFilesOnUser();
    std::string list = onUser ? "" : "1=USER;";
    list += readable ? "2=USER;" : "3=TFFS0;";
    list += "4=TFFS0,DOS;2=TFFS0;";
    list += onUser && (options & kFsKeepCustomerFiles) ? "" : "1=TFFS0;";
    return runJournal(list);
}

CommandStatus moveToOtherVolume()
{
    if (!testUserVolume("Cannot move files to "))
        return kNowhereToMove;

    const CtrlCBlocked uninterrupted;
    shutDownTasks();
    const bool onUser = customerFilesOnUser();
    if (onUser)
        os::printf("Moving customer file from '%s' to'%s'\n\n", korvaUserVolumeName, korvaTffsVolumeName);
    else
        os::printf("Moving customer files from '%s' to '%s'\n\n", korvaTffsVolumeName, korvaUserVolumeName);
    os::taskDelay(kTicksToPrint);
    const int result = onUser ? korvaMoveCustomerFiles_ToTffs0() : korvaMoveCustomerFiles_ToUser();
    return result == 0 ? kSuccess : kVolumeWorkFailed;
}

CommandStatus rebuildUserVolume(bool eraseFirst)
{
    constexpr const char* kAdvice = "Rerun the 'fs /u' and select yes to erase the volume first";
    const CtrlCBlocked uninterrupted;
    if (customerFilesOnUser()) {
        os::printf("\nMoving customer files to '%s':\n", korvaTffsVolumeName);
        if (korvaMoveCustomerFiles_ToTffs0() != 0)
            return kVolumeWorkFailed;
        os::puts("");
    }

    if (korvaCreateUserVolume(eraseFirst) != 0)
        return fail(kUserVolumeNotCreated, "ERROR: Error creating volume '%s'\n%s", korvaUserVolumeName, kAdvice);
    if (!korvaValidateUserVolume())
        return fail(kUserVolumeNotValid, "Volume '%s' is not valid\n%s", korvaUserVolumeName, kAdvice);
    os::printf("\nMoving customer files to '%s'\n", korvaUserVolumeName);
    return korvaMoveCustomerFiles_ToUser() == 0 ? kSuccess : kVolumeWorkFailed;
}

CommandStatus createUserVol()
{
    if (refusedForFirmwareOnUser())
        return kFirmwareOnUserVolume;

    os::printf("Creating volume '%s'\n", korvaUserVolumeName);
    if (korvaValidateUserVolume()) {
        os::printf("Volume '%s' is OK\n", korvaUserVolumeName);
        os::printf("Any files on '%s' will be lost.\n\n", korvaUserVolumeName);
        if (!korva_ask("Continue?", 'y', "Operation stopped\n\n"))
            return kSuccess;
    }
    return rebuildUserVolume(
        korva_ask("Erase the volume first?", 'y', "Volume will NOT be erased before formatting\n\n"));
}

} // namespace

CommandStatus FS(int operation, int options)
{
    // Reformatting /tffs0 keeps the firmware on /user meanwhile, so no volume may change under another command's feet.
    std::optional<FirmwareWork> work;
    if (operation != 0 && operation != kFsShow && !work.emplace().admitted())
        return kFirmwareBusy;
    const AutoLogoutSuspended unhurried;
    switch (operation) {
    case 0:
    case kFsShow:
        displayVolumeFormats();
        return kSuccess;
    case kFsFormat:
        return formatTffs0(options);
    case kFsRevert:
        return revertTffs0(options);
    case kFsMoveCustomerFiles:
        return moveToOtherVolume();
    case kFsCreateUserVolume:
        return createUserVol();
    default:
        return kSuccess;
    }
}

} // namespace korva
