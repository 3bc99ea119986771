/// The steps that "fs" and "sfd" have in common.
#include "foundation/executive/process.h"
#include "foundation/support/file.h"
#include "installer/firmware_files.h"
#include "installer/journal.h"
#include "korva8360/volumes.h"
#include "monitor/upcalls.h"
#include "shell/arguments.h"
#include "shell/commands/volumes/file_system.h"

namespace korva {
namespace {

constexpr CommandStatus kBootromTooOld = 524;

constexpr char kPrimaryOnUser[] = "/user/primary";
constexpr char kSecondaryOnUser[] = "/user/secondary";

} // namespace

CommandStatus requireVolumeAccess()
{
    return korvaTestBootromVersion() ? requireQuietSerialSession() : kBootromTooOld;
}

bool refusedForFirmwareOnUser()
{
    const bool bootsFromUser = bankBoots(kPrimaryOnUser) || bankBoots(kSecondaryOnUser);
    if (!bootsFromUser || bankBoots(kPrimaryBank) || bankBoots(kSecondaryBank))
        return false;
    os::printf("ERROR: The only firmware is on '%s'. Use 'fs /f' or 'fs /r' to return it to '%s'\n",
               korvaUserVolumeName, korvaTffsVolumeName);
    return true;
}

void deleteTasks(std::span<const char* const> names)
{
    bool warned = false;
    for (const char* name : names) {
        if (p2vDeleteTaskByName(name) != 0) {
            os::printf("\nWARNING: Could not shut down '%s'", name);
            warned = true;
        }
    }
    os::printf("%s Done\n", warned ? "\n" : "");
}

CommandStatus runJournal(const std::string& operations)
{
    const CtrlCBlocked uninterrupted;
    if (korvaChangeLogFile_Create(operations.c_str()) != 0)
        return kJournalNotCreated;

    const bool completed = korvaExecuteJournal() == 0;
    if (!completed && (fileExists(kPrimaryOnUser) || fileExists(kSecondaryOnUser)))
        return fail(kVolumeWorkFailed, "ERROR: The operation failed - the next start will try to finish it");
    korvaChangeLogFile_Delete();
    return completed ? kSuccess : fail(kVolumeWorkFailed, "ERROR: The operation failed");
}

} // namespace korva
