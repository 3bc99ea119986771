/// In the tests of the lower layers, the maintenance logger only keeps its lines.
#pragma once

#include <string>
#include <vector>

namespace korva::test {

/// What was logged since the last call.
std::vector<std::string> takeLoggedLines();

} // namespace korva::test
