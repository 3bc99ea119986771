/// The system logger keeps nothing, so in the tests its entry point is wrapped by one that does.
#pragma once

#include <string>
#include <vector>

namespace korva::test {

/// The user events reported since the last call, each as "TYPE user channel" and, where it has one, " text".
std::vector<std::string> takeUserEvents();

} // namespace korva::test
