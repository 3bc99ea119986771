/// Every test runs in a process of its own, in the kernel task "tTest" of priority `kTestPriority`, on virtual time.
/// Unless the test sets up a console of its own, what the module prints is kept here.
#pragma once

#include <functional>
#include <string>

namespace korva::test {

constexpr int kTestPriority = 100;

/// What was printed since the last call.
std::string takeConsoleOutput();

/// What an action prints.
inline std::string outputOf(const std::function<void()>& action)
{
    takeConsoleOutput();
    action();
    return takeConsoleOutput();
}

void captureConsole();

} // namespace korva::test
