/// "ep": the controller answers pings for some minutes.
#include "foundation/executive/process.h"
#include "foundation/support/text.h"
#include "foundation/system/link_stubs.h"
#include "foundation/time/ticks.h"
#include "monitor/upcalls.h"
#include "shell/commands/handlers.h"
#include "shell/commands/network_tables.h"

namespace korva {
namespace {

constexpr CommandStatus kNoNetwork = 0x201;
constexpr CommandStatus kSpawnFailed = 0x202;
constexpr CommandStatus kActivationFailed = 0x203;
constexpr CommandStatus kNotADuration = 0x20A;
constexpr CommandStatus kDurationOutOfRange = 0x20B;

constexpr int kEchoOff = -1;
constexpr int kShortestMinutes = 1;
constexpr int kLongestMinutes = 240;
constexpr int kProcessPriority = 100;

os::WdId disableIcmpEchoWDogID = os::WdId::none;
os::SemId semDisableIcmpEchoTask = os::SemId::none;

/// The network stack cannot be called at interrupt level.
void disableIcmpEchoExpirationRoutine(void*)
{
    os::semGive(semDisableIcmpEchoTask);
}

void disableIcmpEchoTask(const StartArguments&)
{
    while (os::semTake(semDisableIcmpEchoTask, os::kWaitForever) == os::kOk)
        korvaNet_Enable_ICMP_Echo(0);
}

CommandStatus prepareTimer()
{
    if (disableIcmpEchoWDogID != os::WdId::none)
        return kSuccess;
    if (semDisableIcmpEchoTask == os::SemId::none)
        semDisableIcmpEchoTask = os::semBCreate(os::Queueing::fifo, os::SemState::empty);

    Pid pid = Pid::none;
    const p2vName name = genApplID_p('L', kMonitorApplication, 'X', 0);
    if (spawn_p(name, 0, kProcessPriority, kWorkerStacks, nullptr, &pid) != p2vStatus::ok)
        return fail(kSpawnFailed, "ERROR: Spawn of 'disableIcmpEchoTask()' failed");
    if (activate_p(pid, disableIcmpEchoTask) != p2vStatus::ok) {
        delete_p(pid);
        return fail(kActivationFailed, "ERROR: Activate of 'disableIcmpEchoTask()' failed");
    }
    disableIcmpEchoWDogID = os::wdCreate();
    return kSuccess;
}

void switchEcho(int minutes)
{
    if (korvaNet_Is_ICMP_Echo_Enabled() == 1) {
        os::puts("ICMP Echo is enabled");
        if (minutes == kEchoOff) {
            os::puts("Disabling ICMP Echo");
            os::wdCancel(disableIcmpEchoWDogID);
            korvaNet_Enable_ICMP_Echo(0);
        }
    } else if (minutes == kEchoOff) {
        os::puts("ICMP Echo is disabled");
    } else {
        korvaNet_Enable_ICMP_Echo(1);
        os::wdStart(disableIcmpEchoWDogID, ticksFor(std::chrono::minutes(minutes)), disableIcmpEchoExpirationRoutine);
        os::printf("ICMP Echo (PING) has been enabled for the next %d minute(s).\n", minutes);
    }
}

CommandStatus EP(Arguments arguments)
{
    if (arguments.size() > 2)
        return kCommandError;
    if (!hasNetworkInterfaces()) {
        os::printf("NOTICE: This is not a LAN base device or the table '%s' is missing.\n", Q846_table_if);
        os::puts("        Cannot enable ICMP Echo");
        return kNoNetwork;
    }

    const auto minutes = arguments.size() == 2 ? leadingInteger(arguments[1]) : kShortestMinutes;
    if (!minutes)
        return fail(kNotADuration, "ERROR: Invalid duration specified:'%s'", arguments[1]);
    if (*minutes != kEchoOff && (*minutes < kShortestMinutes || *minutes > kLongestMinutes))
        return fail(kDurationOutOfRange, "ERROR: Invalid duration:%d. Valid durations are between %d - %d minutes",
                    *minutes, kShortestMinutes, kLongestMinutes);

    const CtrlCBlocked uninterrupted;
    const CommandStatus status = prepareTimer();
    if (status == kSuccess)
        switchEcho(*minutes);
    return status;
}

} // namespace

CommandStatus epCommandFunc(Arguments arguments)
{
    return EP(arguments);
}

} // namespace korva
