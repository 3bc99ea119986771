/// "md5", "commit" and "revert" check the two firmware banks, and copy one over the other.
#include "foundation/support/text.h"
#include "foundation/system/command_switches.h"
#include "installer/md5_tool.h"
#include "korva8360/firmware_swap.h"
#include "monitor/upcalls.h"
#include "shell/commands/firmware/bodies.h"
#include "shell/commands/firmware/firmware_work.h"
#include "shell/commands/handlers.h"
#include "shell/parser.h"
#include "shell/question.h"

namespace korva {
namespace {

constexpr CommandStatus kCanceled = 513;
constexpr CommandStatus kNotCopied = 514;
constexpr CommandStatus kNotSwapped = 538;

// Keeps the wording of the question, the switch for MD5 and the event to be logged together, so
// that one function can serve both commands and the three cannot get mixed up.
struct Direction {
    const char* text;
    const char* switchText;
    UserEventType event;
};
constexpr Direction kCommit{"Primary to Secondary", "/B", UserEventType::FW_COMT};
constexpr Direction kRevert{"Secondary to Primary", "/R", UserEventType::FW_REVT};

bool confirmed(const Direction& direction)
{
    os::printf("\nAre you sure you want to copy the\nfirmware from %s? <yes,no>:", direction.text);
    const std::string answer = readAnswer();
    os::printf("\n");
    // Only the whole word counts, in any case: YES confirms, while y or an empty answer cancels.
    return equalsIgnoringCase(answer, "yes");
}

// The single optional argument is the Y switch, which skips the question. Anything else is refused
// before the firmware is claimed.
CommandStatus CommitOrRevert(const Direction& direction, Arguments arguments)
{
    const char* option = optionalArgument(arguments, 1);
    if (arguments.size() > 2 || (option && !isSwitch(option, 'Y')))
        return kCommandError;
    // Claimed before the question, so the banks cannot be taken by another session while this one
    // waits for its answer.
    const FirmwareWork work;
    if (!work.admitted())
        return kFirmwareBusy;
    if (!option && !confirmed(direction)) {
        os::puts("\nCanceled");
        return kCanceled;
    }

    const CtrlCBlocked uninterrupted;
    // MD5 makes a claim of its own. It is admitted because the same task already holds the
    // firmware, and the depth goes from 1 to 2 and back. The change is logged only after a
    // successful copy.
    if (MD5(direction.switchText, nullptr) != kSuccess)
        return kNotCopied;
    logSyslogMessage(direction.event, nullptr);
    return kSuccess;
}

} // namespace

CommandStatus MD5(const char* switchText, const char* path)
{
    // A null switch text counts as no switch and goes straight to aeMD5.
    const int letter = switchText ? switchLetter(switchText) : kNotASwitch;
    // Only B, R and S need the claim. The other switches run without it, even while another
    // session is changing the firmware.
    if (letter != 'B' && letter != 'R' && letter != 'S')
        return aeMD5(switchText, path);

    const FirmwareWork work;
    if (!work.admitted())
        return kFirmwareBusy;
    const AutoLogoutSuspended unhurried;
    const CtrlCBlocked uninterrupted;
    // The swap is done here and not by aeMD5, and any failure of it becomes kNotSwapped.
    if (letter == 'S')
        return korva_swapFwDirectories() == 0 ? kSuccess : kNotSwapped;
    return aeMD5(switchText, path);
}

int korvaMD5CompareFiles(const char* first, const char* second)
{
    return aeMD5CompareFiles(first, second);
}

CommandStatus md5CommandFunc(Arguments arguments)
{
    if (arguments.size() != 2 && arguments.size() != 3)
        return kCommandError;
    // A third argument is passed on only for M and V. With the other switches it is accepted but
    // not used.
    switch (switchLetter(arguments[1])) {
    case 'A':
    case 'B':
    case 'C':
    case 'R':
    case 'S':
        return MD5(arguments[1], nullptr);
    case 'M':
    case 'V':
        return MD5(arguments[1], optionalArgument(arguments, 2));
    default:
        return kCommandError;
    }
}

CommandStatus commitCommandFunc(Arguments arguments)
{
    return CommitOrRevert(kCommit, arguments);
}

CommandStatus revertCommandFunc(Arguments arguments)
{
    return CommitOrRevert(kRevert, arguments);
}

} // namespace korva
