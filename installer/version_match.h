/// When an installed version counts as a package's, so that its item is not programmed again. Versions match as whole
/// words: "2.8" is not "2.81".
#pragma once

#include <string_view>

namespace korva {

enum class FirmwarePart { bootrom, brax, eri, pmcFpga };

/// What ends a version in the text that a probe reads.
constexpr std::string_view kVersionWhiteSpace = " \t\v\r\n\f";

/// A boot ROM that carries this mark is a development build.
constexpr std::string_view kDevelopmentMark = "(DEVELOPMENT)";

/// `installed` as the part's probe reads it. A development boot ROM never counts as the same; a boot monitor's
/// version may stand behind other words.
[[nodiscard]] bool isSameVersion(FirmwarePart part, std::string_view installed, std::string_view version);

} // namespace korva
