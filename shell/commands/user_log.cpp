#include "monitor/security/user_log.h"

#include "foundation/support/file.h"
#include "foundation/system/command_switches.h"
#include "monitor/upcalls.h"
#include "shell/commands/firmware/firmware_work.h"
#include "shell/commands/handlers.h"

#include <algorithm>
#include <optional>

namespace korva {
namespace {

constexpr int kSettleTicks = 100;

/// Anybody may export the log, so the file must be one whose loss costs nothing. The directories of the RAM disk hold
/// the host keys.
bool mayWrite(std::string_view path)
{
    const bool onRamDisk = liesUnder(path, "/ram") && std::ranges::count(path, '/') == 2;
    return path == "-" || onRamDisk || accessLevel() == AccessLevel::readWrite;
}

CommandStatus exportLog(const char* path)
{
    if (!mayWrite(path))
        return kInsufficientRights;
    // The file may take the name of one that firmware work is about to program.
    std::optional<FirmwareWork> work;
    if (std::string_view(path) != "-" && !work.emplace().admitted())
        return kFirmwareBusy;
    const CommandStatus status = J685_SaveUserLogToCSV(path);
    if (status == kSuccess)
        os::printf("Wrote User log to '%s'\n", path);
    return status;
}

} // namespace

CommandStatus ulCommandFunc(Arguments arguments)
{
    if (arguments.size() > 3)
        return kCommandError;
    os::taskDelay(kSettleTicks);

    if (arguments.size() > 1) {
        const int letter = switchLetter(arguments[1]);
        if (letter == kNotASwitch)
            return kInvalidSwitch;
        if (letter != 'P' && letter != 'C')
            return kCommandError;
        if (!J685_FindEventTable()) {
            os::printf("ERROR: Could not find table '%s' \n", kUserEventTable);
            return kSuccess;
        }
        if (letter == 'C')
            return exportLog(arguments.size() == 3 ? arguments[2] : kDefaultUserLogFile);
    }
    J685_DisplayUserLog();
    return kSuccess;
}

} // namespace korva
