#include "foundation/memory/heap.h"
#include "foundation/system/user_log.h"
#include "os/memory.h"
#include "tests/support/board.h"

#include <gtest/gtest.h>

namespace korva::test {

// The tests wrap the logger's entry to keep what it hears; this is the entry itself.
int loggerItself(const UserLogMessage* message) asm("__real__ZN5korva18korvaSLCUserLogMsgEPKNS_14UserLogMessageE");

namespace {

TEST(SystemLogger, FreesTheTextOfEveryUserEventThatItHears)
{
    const Board board;
    const std::uint32_t inUse = os::memInfoGet().bytesInUse;
    for (int event = 0; event < 100; ++event) {
        UserLogMessage message{.type = UserEventType::CMD_EDS};
        message.text = static_cast<char*>(korva::malloc(48));
        ASSERT_NE(message.text.get(), nullptr);
        EXPECT_EQ(loggerItself(&message), 0);
    }
    const UserLogMessage withoutText{.type = UserEventType::VRLGOUT};
    EXPECT_EQ(loggerItself(&withoutText), 0);
    EXPECT_EQ(os::memInfoGet().bytesInUse, inUse);
}

} // namespace
} // namespace korva::test
