/*
 * Runs the backup and the restoration of the configuration through one function, which checks the
 * arguments and the suspended applications, picks the file and then calls the routine that does
 * the work.
 */
#include "monitor/configuration/config_backup.h"

#include "korva8360/customer_location.h"
#include "os/io.h"
#include "shell/arguments.h"
#include "shell/commands/firmware/firmware_work.h"
#include "shell/commands/handlers.h"

#include <optional>

namespace korva {
namespace {

CommandStatus withBackupFile(Arguments arguments, CommandStatus (*body)(const char* path), bool writesFile)
{
    if (arguments.size() > 2)
        return kCommandError;
    if (const CommandStatus status = requireQuietSystem(); status != kSuccess)
        return status;
    // A backup may take the name of a file that firmware work is about to program.
    std::optional<FirmwareWork> work;
    // Only a backup asks for admission; `work` then lives until the body has returned. A
    // restoration leaves it empty.
    if (writesFile && !work.emplace().admitted())
        return kFirmwareBusy;

    // A name that was typed is used as it stands, without the customer's directory.
    const std::string path = arguments.size() == 2 ? arguments[1] : customerPath(kConfigBackupName);
    os::printf("Using file '%s'\n\r", path.c_str());
    return body(path.c_str());
}

} // namespace

CommandStatus bkucfgCommandFunc(Arguments arguments)
{
    return withBackupFile(arguments, J685_Create_Configuration_BackupFile, true);
}

CommandStatus rstrcfgCommandFunc(Arguments arguments)
{
    return withBackupFile(arguments, J685_Restore_Configuration_BackupFile, false);
}

} // namespace korva
