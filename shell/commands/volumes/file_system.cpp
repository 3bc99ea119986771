/// The switches of "fs".
#include "shell/commands/volumes/file_system.h"

#include "foundation/system/command_switches.h"
#include "monitor/frame.h"
#include "shell/commands/handlers.h"

namespace korva {
namespace {

constexpr CommandStatus kKeepWithoutRevert = 522;
constexpr CommandStatus kFormatIsSecond = 523;
constexpr CommandStatus kMoveIsSecond = 524;
constexpr CommandStatus kNoEraseWithoutFormat = 525;
constexpr CommandStatus kRevertIsSecond = 526;
constexpr CommandStatus kCreateWithOption = 528;

struct Request {
    int operation = 0;
    int options = 0;

    CommandStatus choose(int wanted, CommandStatus refusal)
    {
        if (operation != 0)
            return fail(refusal, "ERROR: Another operation has already been selected");
        operation = wanted;
        return kSuccess;
    }

    CommandStatus take(int letter)
    {
        switch (letter) {
        case 'F':
            return choose(kFsFormat, kFormatIsSecond);
        case 'R':
            return choose(kFsRevert, kRevertIsSecond);
        case 'M':
            return choose(kFsMoveCustomerFiles, kMoveIsSecond);
        case 'N':
            if (operation != kFsFormat)
                return fail(kNoEraseWithoutFormat,
                            "ERROR: The 'n' option is only available for the 'format' operation");
            options = kFsWithoutErasing;
            return kSuccess;
        case 'C':
            if (operation != kFsRevert)
                return fail(kKeepWithoutRevert, "ERROR: The 'c' option is only available for the 'revert' operation");
            options = kFsKeepCustomerFiles;
            return kSuccess;
        case 'U':
            if (options != 0)
                return fail(kCreateWithOption, "ERROR: Create '/user' cannot have options");
            operation = kFsCreateUserVolume;
            return kSuccess;
        case kNotASwitch:
            return kNotASwitch;
        default:
            return kCommandError;
        }
    }
};

} // namespace

CommandStatus fsCommandFunc(Arguments arguments)
{
    if (arguments.size() == 1)
        return FS(kFsShow, 0);

    Request request;
    for (const char* word : arguments.subspan(1)) {
        if (const CommandStatus status = request.take(switchLetter(word)); status != kSuccess)
            return status;
    }
    if (const CommandStatus status = requireVolumeAccess(); status != kSuccess)
        return status;
    return FS(request.operation, request.options);
}

} // namespace korva
