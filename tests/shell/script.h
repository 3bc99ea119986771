/// Tables of command lines and what they must show.
#pragma once

#include "tests/support/configuration.h"
#include "tests/support/shell.h"

#include <gmock/gmock.h>

#include <initializer_list>

namespace korva::test {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

struct Exchange {
    std::string line;
    testing::Matcher<std::string> output;
    int value = 0;
};

/// Types the lines one after the other.
inline void expectDialogue(ShellSession& session, std::initializer_list<Exchange> dialogue)
{
    for (const Exchange& exchange : dialogue) {
        const Reply reply = session.run(exchange.line);
        EXPECT_THAT(reply.output, exchange.output) << exchange.line;
        EXPECT_EQ(reply.value, exchange.value) << exchange.line;
    }
}

inline void expectDialogue(AccessLevel level, std::initializer_list<Exchange> dialogue)
{
    ShellSession session(level);
    expectDialogue(session, dialogue);
}

inline void expectDialogue(std::initializer_list<Exchange> dialogue)
{
    expectDialogue(AccessLevel::readWrite, dialogue);
}

inline Exchange malformed(const std::string& line)
{
    return {line, HasSubstr("Command Error!\nUsage: "), 24};
}

inline Exchange invalidSwitch(const std::string& line)
{
    return {line, HasSubstr("Invalid switch!\nUsage: "), 1};
}

inline Exchange badNumber(const std::string& line)
{
    return {line, HasSubstr("Numeric input error!\nUsage: "), 2};
}

} // namespace korva::test
