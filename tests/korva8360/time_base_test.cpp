/*
 * Sleeps 4,294,968,000 ms in four parts: the 32-bit millisecond count wraps at 4,294,967,296 and
 * leaves 704.
 */
#include "korva8360/time_base.h"
#include "os/kernel.h"

#include <gtest/gtest.h>

using namespace korva;

namespace {

TEST(TimeBase, MillisecondsWrapAfter49DaysAndMicrosecondsDoNot)
{
    for (int quarter = 0; quarter < 4; ++quarter)
        os::taskDelay(4'294'968'000 / 4);
    EXPECT_EQ(korvaTickGet(), 704U);
    EXPECT_EQ(korvaTickGetUsec() / 1000, 4'294'968'000);
}

} // namespace
