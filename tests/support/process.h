/// Processes that run a lambda. Both start the executive if need be. The test's own task is no process; it is as
/// urgent as one of priority 155.
#pragma once

#include "foundation/executive/process.h"

#include <functional>

namespace korva::test {

Pid startProcess(p2vName name, int priority, std::function<void()> body, int partition = 0);
/// Returns when the process has ended.
void runProcess(p2vName name, int priority, std::function<void()> body, int partition = 0);

} // namespace korva::test
