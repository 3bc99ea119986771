/// The conditions under which a line of the manifest is carried out.
#pragma once

#include <string>
#include <string_view>

namespace korva {

enum class Verdict { carryOut, notRequired, invalid };

/// Tests the value of a "Condition" pair, for a line that writes to `location`. An invalid one is reported.
[[nodiscard]] Verdict testCondition(std::string_view condition, const std::string& location);

} // namespace korva
