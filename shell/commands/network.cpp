#include "os/network.h"

#include "foundation/support/text.h"
#include "monitor/frame.h"
#include "shell/commands/handlers.h"

namespace korva {
namespace {

constexpr int kDefaultPackets = 4;
constexpr int kMostPackets = 32000;

CommandStatus netstat(Arguments arguments, const char* options)
{
    const char* const line[] = {"netstat", options};
    return arguments.size() == 1 && os::ipnet_cmd_netstat(std::size(line), line) == os::kOk ? kSuccess : kCommandError;
}

} // namespace

CommandStatus arpCommandFunc(Arguments arguments)
{
    if (arguments.size() != 1)
        return kCommandError;
    os::arpShow();
    return kSuccess;
}

CommandStatus ifinfCommandFunc(Arguments)
{
    os::ifShow(nullptr);
    return kSuccess;
}

CommandStatus netstatCommandFunc(Arguments arguments)
{
    return netstat(arguments, "-naP");
}

CommandStatus routeCommandFunc(Arguments arguments)
{
    return netstat(arguments, "-rn");
}

CommandStatus pingCommandFunc(Arguments arguments)
{
    if (arguments.size() != 2 && arguments.size() != 3)
        return kCommandError;

    const int packets = arguments.size() == 3 ? leadingInteger(arguments[2]).value_or(0) : kDefaultPackets;
    if (packets < 1 || packets > kMostPackets)
        return fail(kCommandError, "ERROR: Invalid 'num_packets':%d. Valid values are 1 to %d", packets, kMostPackets);
    return os::ping(arguments[1], packets) == os::kOk ? kSuccess : kCommandError;
}

} // namespace korva
