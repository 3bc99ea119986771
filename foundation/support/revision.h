/// How board-support revisions and boot ROM versions, such as "1.10/0" and "1.5/1", are ordered.
#pragma once

#include <compare>
#include <string_view>

namespace korva {

/// Part by part: runs of digits as numbers, so "1.10/0" comes after "1.5/0", and all else as text. Where every number
/// has one digit, this is the order of the text. Where one text begins the other, the shorter comes first.
[[nodiscard]] std::strong_ordering compareRevisions(std::string_view a, std::string_view b);

} // namespace korva
