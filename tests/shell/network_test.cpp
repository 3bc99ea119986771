#include "tests/support/shell.h"

#include <gmock/gmock.h>

namespace korva::test {
namespace {

TEST(NetworkCommands, ShowAndReachOnlyTheBoardsLoopback)
{
    const std::tuple<const char*, const char*, int> cases[] = {
        {"arp", "(no entries)", 0},
        {"ifinf", "inet 127.0.0.1", 0},
        {"netstat", "Foreign Address", 0},
        {"route", "127.0.0.0/8", 0},
        {"route -n", "Usage: route", 24},
        {"ping localhost", "4 packets transmitted, 4 received", 0},
        {"ping 127.0.0.9 1", "1 packets transmitted", 0},
        {"ping 192.0.2.1", "Network is unreachable", 24},
        {"ping nowhere", "unknown host 'nowhere'", 24},
        {"ping localhost 0", "Invalid 'num_packets':0. Valid values are 1 to 32000", 24},
        {"ping localhost 32001", "Invalid 'num_packets':32001.", 24},
        {"ping localhost 4294967297", "Invalid 'num_packets'", 24},
    };
    for (const auto& [line, text, value] : cases) {
        const Reply reply = runCommand(line);
        EXPECT_THAT(reply.output, testing::HasSubstr(text)) << line;
        EXPECT_EQ(reply.value, value) << line;
    }
}

} // namespace
} // namespace korva::test
