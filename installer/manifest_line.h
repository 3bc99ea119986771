/// The text of the manifest: lines of name=value pairs.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace korva {

struct ManifestPair {
    std::string_view name;
    std::string_view value;
};

struct ManifestLine {
    int number; ///< From 1; blank lines do not count.
    /// Empty when one of them has no "=".
    std::vector<ManifestPair> pairs;

    /// The value of the pair at that position, if it has that name in any case.
    [[nodiscard]] std::optional<std::string_view> valueAt(std::size_t position, std::string_view name) const;
    /// The same, with a complaint when it has not.
    [[nodiscard]] std::optional<std::string_view> require(std::size_t position, const char* name) const;
};

/// The lines point into the text, which stays as it is.
std::vector<ManifestLine> splitManifest(std::string_view text);

} // namespace korva
