/*
 * Turns the command lines of the line tests and the analyzer into calls of the functions that run
 * them. Most of the work is for the parallel test: its arguments are read one by one into a
 * request, the first error ends the reading, and the test starts only with a complete request. An
 * option's reader may depend on what earlier arguments have set, so their order matters. The other
 * handlers check little more than argument counts and switches before they pass control on.
 */
#include "foundation/support/text.h"
#include "foundation/system/command_switches.h"
#include "monitor/diagnostics/hdlc_dialog.h"
#include "monitor/diagnostics/line_analyzer.h"
#include "monitor/diagnostics/serial_command.h"
#include "shell/commands/handlers.h"
#include "shell/commands/hdlc_loop_back.h"
#include "shell/commands/parallel_loop_back.h"
#include "shell/session.h"

#include <cstdio>

namespace korva {
namespace {

constexpr CommandStatus kSecondBaudRate = 522;
constexpr CommandStatus kMissingBaudRate = 523;
constexpr CommandStatus kMisplacedPacketSize = 524;
constexpr CommandStatus kInvalidPacketSize = 525;
constexpr CommandStatus kTooManyBoards = 526;
constexpr CommandStatus kBoardNotANumber = 527;
constexpr CommandStatus kNoSuchBoard = 528;
constexpr CommandStatus kMisplacedTiming = 535;
constexpr CommandStatus kMissingTiming = 536;
constexpr CommandStatus kSecondLocalPair = 542;
constexpr CommandStatus kSecondExpansionPair = 543;

constexpr std::size_t kMostAnalyzerArguments = 6;

// Reads at most nine characters, so the value cannot overflow an int: 1234567890 gives 123456789.
// Text behind the digits is ignored, so 12abc gives 12, and abc gives nothing.
std::optional<int> leadingNumber(const char* text)
{
    int value = 0;
    return std::sscanf(text, "%9d", &value) == 1 ? std::optional(value) : std::nullopt;
}

// The options of "pst" that take the next argument, which is null at the end of the line.

CommandStatus readBaud(const char* text, ParallelTestRequest& request)
{
    // A repeated option is refused before its value is looked at. The request keeps the pointer
    // and not a copy, so the argument text has to outlive it.
    if (request.baud)
        return fail(kSecondBaudRate, "ERROR: Baud Rate is already set: '%s'.", request.baud);
    if (!text)
        return fail(kMissingBaudRate, "ERROR: Missing baud rate.");
    request.baud = text;
    return kSuccess;
}

CommandStatus readPacketSize(const char* text, ParallelTestRequest& request)
{
    // The baud rate has to stand earlier on the line: /b 9600 /d 100 is accepted, and /d 100 /b
    // 9600 is refused here.
    if (!request.baud)
        return fail(kMisplacedPacketSize, "ERROR: Packet Size allowed only if baud rate specified.");
    if (!text)
        return fail(kMisplacedPacketSize, "ERROR: Missing packet Size.");
    // Text without a number is passed on as 0, and checkPacketSize judges it like any other value.
    request.packetSize = leadingNumber(text).value_or(0);
    return checkPacketSize(request.packetSize) ? kSuccess : kInvalidPacketSize;
}

CommandStatus readTiming(const char* text, ParallelTestRequest& request)
{
    if (!request.baud)
        return fail(kMisplacedTiming, "Error: Timing only allowed if baud rate specified");
    if (!text)
        return fail(kMissingTiming, "Error: Missing timing list");
    // The numbers are parsed into a local list, so a failed parse cannot leave the request with
    // half of one.
    if (TimingList list{}; J685_ParseStringOfNumbers(text, list.data(), list.size()) == 0)
        request.timing = list;
    return kSuccess;
}

CommandStatus readBoard(const char* text, ParallelTestRequest& request)
{
    // Only the first letter counts, in either case. The exchange sets the flag and returns its
    // former value: the first L finds false and succeeds, the second finds true and is an error.
    if (upperCase(text[0]) == 'L')
        return std::exchange(request.localHdlc, true)
                   ? fail(kSecondLocalPair, "ERROR: Local port HDLC already selected")
                   : kSuccess;
    if (upperCase(text[0]) == 'E')
        return std::exchange(request.expansionHdlc, true)
                   ? fail(kSecondExpansionPair, "ERROR: Expansion port HDLC already selected")
                   : kSuccess;

    // The limit is tested before the number is read, so one argument too many gets this error
    // whatever it contains.
    if (request.boards.size() == kSerialBoards)
        return fail(kTooManyBoards, "ERROR: Exceeded maximum number of boards allowed: %d.", kSerialBoards);
    const std::optional<int> board = leadingNumber(text);
    if (!board)
        return fail(kBoardNotANumber, "ERROR: Invalid board number: '%s'.", text);
    // Boards count from 0, so the highest valid number is one less than kSerialBoards.
    if (*board < 0 || *board >= kSerialBoards)
        return fail(kNoSuchBoard, "ERROR: Invalid board number: %d (0 - %d).", *board, kSerialBoards - 1);
    request.boards.push_back(*board);
    return kSuccess;
}

CommandStatus readParallelTestArguments(Arguments arguments, ParallelTestRequest& request)
{
    CommandStatus status = kSuccess;
    for (std::size_t i = 1; i < arguments.size() && status == kSuccess; ++i) {
        switch (switchLetter(arguments[i])) {
        case 'B':
            // The increment takes the option's value, so the loop does not read it again as a
            // board. At the end of the line the reader gets null and reports what is missing.
            status = readBaud(optionalArgument(arguments, ++i), request);
            break;
        case 'D':
            status = readPacketSize(optionalArgument(arguments, ++i), request);
            break;
        case 'T':
            status = readTiming(optionalArgument(arguments, ++i), request);
            break;
        case 'C':
            request.continuous = true;
            break;
        default:
            // What is no known switch is tried as a board. An unknown one such as /x therefore
            // ends as an invalid board number.
            status = readBoard(arguments[i], request);
        }
    }
    return status;
}

} // namespace

CommandStatus stCommandFunc(Arguments arguments)
{
    constexpr std::size_t kSwitchAndPort = 3;
    if (arguments.size() < kSwitchAndPort)
        return kCommandError;
    const int letter = switchLetter(arguments[1]);
    // These two switches take a port and nothing more. Extra arguments of the others are left for
    // J685_Serial to judge.
    if ((letter == 'F' || letter == 'R') && arguments.size() > kSwitchAndPort)
        return kCommandError;
    // Lives until the test returns, since a long test without a keystroke would otherwise look
    // like an idle session.
    const AutoLogoutSuspended stays;
    return J685_Serial(arguments);
}

CommandStatus pstCommandFunc(Arguments arguments)
{
    ParallelTestRequest request;
    if (const CommandStatus status = readParallelTestArguments(arguments, request); status != kSuccess)
        return status;
    // An HDLC pair alone is a full choice, so board 0 is added only when neither a board nor a
    // pair was named.
    if (request.boards.empty() && !request.localHdlc && !request.expansionHdlc) {
        os::puts("WARNING: No boards were specified. Defaulting to board #0 (COM1 - COM7)");
        request.boards = {0};
    }
    const AutoLogoutSuspended stays;
    return PST(request);
}

CommandStatus hdlcCommandFunc(Arguments arguments)
{
    bool local = false;
    bool expansion = false;
    bool continuous = false;
    for (const char* argument : arguments.subspan(1)) {
        if (equalsIgnoringCase(argument, "/l"))
            local = true;
        else if (equalsIgnoringCase(argument, "/e"))
            expansion = true;
        else if (equalsIgnoringCase(argument, "/c"))
            continuous = true;
        else
            return fail(kInvalidSwitch, "ERROR: Invalid argument:'%s'", argument);
    }
    // Naming neither port means both. No switch gives true and true, /l gives true and false, /e
    // gives false and true, and both switches give true and true again.
    hdlc_test_request request(local || !expansion, expansion || !local);
    request.continuous = continuous;
    return HDLC_LoopBack(&request);
}

CommandStatus htCommandFunc(Arguments arguments)
{
    return J685_HDLC_Test(arguments);
}

CommandStatus saCommandFunc(Arguments arguments)
{
    // The command's name is counted too, so one to five arguments are allowed.
    if (arguments.size() < 2 || arguments.size() > kMostAnalyzerArguments)
        return kCommandError;
    // The refusal is a notice and returns kSuccess, so the command does not count as failed.
    if (sessionKind() == SessionKind::ssh)
        return fail(kSuccess, "NOTICE: Cannot use SA in command SSH shell.");
    return J685_Scope(arguments);
}

} // namespace korva
