/// The commands that show and steer the executive's processes, exchanges and partitions.
#include "foundation/config/partitions.h"
#include "foundation/executive/events.h"
#include "foundation/executive/exchange.h"
#include "foundation/executive/listings.h"
#include "foundation/executive/suspension.h"
#include "foundation/executive/typed_names.h"
#include "foundation/support/text.h"
#include "foundation/system/command_switches.h"
#include "monitor/upcalls.h"
#include "shell/arguments.h"
#include "shell/commands/handlers.h"
#include "shell/commands/network_tables.h"

namespace korva {
namespace {

constexpr CommandStatus kNotPartitioned = 513;
constexpr CommandStatus kOnlyOnePartition = 514;
constexpr CommandStatus kNoSuchPartition = 515;
constexpr CommandStatus kUnknownProcess = 522;
constexpr CommandStatus kNotSuspended = 523;
constexpr CommandStatus kNotAPartitionNumber = 524;

constexpr int kShowPartition = -1;
constexpr int kLowestPriority = 1;
constexpr int kHighestPriority = 255;

std::optional<Pid> processWithId(const char* text)
{
    const Pid pid{leadingHex(text).value_or(0)};
    return p2vPidValidate(pid) == 0 ? std::optional(pid) : std::nullopt;
}

std::optional<Pid> resolveProcess(const char* text)
{
    NameArea typed{p2vName::fromText(text), '\0'};
    vr_convert_name(&typed, text);
    if (Pid pid = Pid::none; ident_p(typed.name, &pid) == p2vStatus::ok)
        return pid;
    return processWithId(text);
}

CommandStatus CN(int partition)
{
    if (cfg_IsSingleNode)
        return fail(kNotPartitioned, "This is a non-partitioned KORVA configuration. There are no partitions");
    if (partition == kShowPartition) {
        os::printf("Current partition: %d of %d partition%s\n", cfg_VelmorisNode + 1, cfg_NodeCount,
                   cfg_NodeCount == 1 ? "" : "s");
        return kSuccess;
    }
    if (cfg_NodeCount == 1)
        return fail(kOnlyOnePartition,
                    "There is only 1 partition in this multi-partition KORVA system.\nCannot change partitions");
    if (partition < 1 || partition > cfg_NodeCount)
        return fail(kNoSuchPartition, "Selected partition (%d) is out of range: 1 - %d", partition, cfg_NodeCount);
    os::printf("Selecting partition %d\n", partition);
    cfg_VelmorisNode = partition - 1;
    return kSuccess;
}

CommandStatus CP(const char* process, const char* priorityText)
{
    const auto pid = resolveProcess(process);
    const int priority = leadingInteger(priorityText).value_or(0);
    if (!pid || priority < kLowestPriority || priority > kHighestPriority)
        return kCommandError;

    int old = 0;
    char name[kNameTextSize] = {};
    name_task(*pid, name);
    if (priority_p(*pid, 0, &old) != p2vStatus::ok || priority_p(*pid, priority - old, &old) != p2vStatus::ok)
        return kCommandError;
    os::printf("Change Successful for '%.16s': New Priority:%d (0x%02x)\r\n", name, priority, priority);
    return kSuccess;
}

CommandStatus QP(const char* text)
{
    if (!text)
        p2vProcShow();
    else if (const auto pid = processWithId(text))
        p2vProcShow2(*pid);
    else
        p2vProcShow3(text);
    return kSuccess;
}

CommandStatus QX(const char* text, bool brief)
{
    // What waits in an exchange can be the keys typed at another port.
    const int level = brief || accessLevel() != AccessLevel::readWrite ? 0 : 1;
    const Xid xid{text ? leadingHex(text).value_or(0) : 0};
    if (!text || p2vXchValidate(xid) == 0)
        p2vXchShow2(xid, level);
    else
        p2vXchShow3(text, level);
    return kSuccess;
}

CommandStatus RP(const char* process)
{
    const auto pid = resolveProcess(process);
    return pid && resume_p(*pid) == p2vStatus::ok ? kSuccess : kCommandError;
}

CommandStatus SP(const char* process)
{
    if (!process) {
        systemState() |= kStateServiceMode;
        p2vProcNonProtectedSuspend_SemRelease();
        return kSuccess;
    }
    const auto pid = resolveProcess(process);
    if (!pid)
        return fail(kUnknownProcess, "ERROR: Unknown PID/Name ('%s')", process);
    if (suspend_p(*pid) != p2vStatus::ok)
        return fail(kNotSuspended, "ERROR: Could not suspend process (PID:0x%x)", number(*pid));
    return kSuccess;
}

/// The menus that started the session are about to be suspended, so there is nothing to return to.
void prepareForQuietSystem()
{
    setAutoLogoutTime(0);
    korvaDisallowShellExit = 1;
    constexpr std::uint32_t kActiveOfPair = kStateActive | kStateRedundant;
    if ((systemState() & kActiveOfPair) == kActiveOfPair && hasNetworkInterfaces())
        os::puts("CAUTION: If the standby CCU has become active, both CCUs will now have the same IP address(es).");
}

} // namespace

CommandStatus cnCommandFunc(Arguments arguments)
{
    if (arguments.size() > 2)
        return kCommandError;
    std::int32_t partition = kShowPartition;
    if (arguments.size() == 2 && strToInt32(arguments[1], &partition, "CN") != kSuccess)
        return kNotAPartitionNumber;
    return CN(partition);
}

CommandStatus cpCommandFunc(Arguments arguments)
{
    return arguments.size() == 3 ? CP(arguments[1], arguments[2]) : kCommandError;
}

CommandStatus qpCommandFunc(Arguments arguments)
{
    return arguments.size() <= 2 ? QP(optionalArgument(arguments, 1)) : kCommandError;
}

CommandStatus qsCommandFunc(Arguments arguments)
{
    return arguments.size() == 1 && p2vSemShow() == 0 ? kSuccess : kCommandError;
}

CommandStatus qxCommandFunc(Arguments arguments)
{
    if (arguments.size() > 3 || (arguments.size() == 3 && !isSwitch(arguments[2], 'S')))
        return kCommandError;
    return QX(optionalArgument(arguments, 1), arguments.size() != 2);
}

CommandStatus rpCommandFunc(Arguments arguments)
{
    return arguments.size() == 2 ? RP(arguments[1]) : kCommandError;
}

CommandStatus spCommandFunc(Arguments arguments)
{
    if (arguments.size() > 2)
        return kCommandError;
    const CtrlCBlocked uninterrupted;
    if (arguments.size() == 1)
        prepareForQuietSystem();
    return SP(optionalArgument(arguments, 1));
}

CommandStatus vpCommandFunc(Arguments arguments)
{
    if (arguments.size() != 3)
        return kCommandError;
    const auto event = leadingHex(arguments[2]);
    if (!event) {
        os::printf("ERROR: Invalid event %s\n", arguments[2]);
        return kSuccess;
    }

    Pid named = Pid::none;
    if (const auto pid = p2vProcNameValidate(arguments[1], &named) == 0 ? named : processWithId(arguments[1]))
        signal_v(*pid, static_cast<std::uint16_t>(*event));
    else
        os::printf("ERROR: Invalid process name or PID: '%s'\n", arguments[1]);
    return kSuccess;
}

} // namespace korva
