// How the board hides a password from the network, against vectors made outside it (the first is the published
// example of the protocol, the second chains a second block).
#include "platform/host/network/radius_packet.h"

#include <gmock/gmock.h>

#include <string>

namespace host {
namespace {

std::string hex(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    for (const auto byte : bytes)
        text += "0123456789abcdef"[byte >> 4], text += "0123456789abcdef"[byte & 15];
    return text;
}

TEST(RadiusPassword, IsHiddenBlockByBlockWithTheSecretAndTheRequestAuthenticator)
{
    const Authenticator request{0x0f, 0x40, 0x3f, 0x94, 0x73, 0x97, 0x80, 0x57,
                                0xbd, 0x83, 0xd5, 0xcb, 0x98, 0xf4, 0x22, 0x7a};
    EXPECT_EQ(hex(hiddenPassword("arctangent", "xyzzy5461", request)), "0dbe708d93d413ce3196e43f782a0aee");
    EXPECT_EQ(hex(hiddenPassword("a password of twenty-two", "xyzzy5461", request)),
              "0dec639881c903c42d86c4501e0a7e999f72d3e30be2ab2ce82ba87e226c9a17");
}

} // namespace
} // namespace host
