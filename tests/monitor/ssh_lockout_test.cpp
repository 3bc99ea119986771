// The SSH server's lock-out, with the values that it uses when the menus publish none: 3 failures, 3 minutes.
#include "platform/host/network/login_lockout.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

bool wrong()
{
    return false;
}

bool right()
{
    return true;
}

TEST(SshLockOut, ALockedNameIsNotForgottenForAFloodOfOtherNames)
{
    for (int failure = 0; failure < 3; ++failure)
        ASSERT_FALSE(tryLogin("admin", wrong));
    for (int name = 0; name < 1000; ++name)
        ASSERT_FALSE(tryLogin("guess" + std::to_string(name), wrong));
    EXPECT_FALSE(tryLogin("admin", right));
    EXPECT_TRUE(tryLogin("someone", right));
}

} // namespace
} // namespace host
