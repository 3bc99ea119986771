#include "os/network.h"

#include "os/io.h"
#include "shell/commands/handlers.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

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

    const long long asked = arguments.size() == 3 ? std::strtoll(arguments[2], nullptr, 10) : kDefaultPackets;
    const auto packets = static_cast<int>(std::clamp<long long>(asked, INT_MIN, INT_MAX));
    if (packets < 1 || packets > kMostPackets) {
        os::printf("ERROR: Invalid 'num_packets':%d. Valid values are 1 to %d\n", packets, kMostPackets);
        return kCommandError;
    }
    return os::ping(arguments[1], packets) == os::kOk ? kSuccess : kCommandError;
}

} // namespace korva
