/// In the tests of the lower layers, the module carries only the texts that a test gives it.
#pragma once

#include <string>

namespace korva::test {

void embedText(const std::string& name, std::string text);

} // namespace korva::test
