/// Waiting, timing and restarting in a test.
#pragma once

#include <cstdint>
#include <functional>

namespace korva::test {

/// Lets the other tasks run until the condition holds. False when it still does not after that many ticks.
[[nodiscard]] bool eventually(const std::function<bool()>& condition, int ticks = 60'000);

std::uint32_t ticksTakenBy(const std::function<void()>& action);

/// Runs the steps as an earlier run of the controller: they leave nothing behind but the battery-backed memory and
/// the host's files. They start from the present state, so call this before the test starts the module.
void inEarlierRun(const std::function<void()>& steps);

/// Runs the action in a task of its own. True when the controller rebooted, false when the action returned.
[[nodiscard]] bool reboots(const std::function<void()>& action);

} // namespace korva::test
