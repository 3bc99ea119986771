/// Carrying out the embedded manifest, which says what image goes where. See docs/formats/manifest.md.
#pragma once

#include <optional>
#include <string>

namespace korva {

// The flags of a run. An update in two phases installs the kernel first, and the rest under the new kernel.
constexpr int kDeferApplications = 1;
constexpr int kSkipKernel = 2;
constexpr int kDeferPackage = 8;

/// For each later step, the file that was written for it; empty when there is none.
struct ManifestLocations {
    std::string hsp;
    std::string config;
    std::string appl;
    std::string appld;
};

/// Every line is tried, and every failure reported; nothing is returned when there was one. The firmware is left as it
/// is when any image of the release is damaged.
[[nodiscard]] std::optional<ManifestLocations> runManifest(int flags);

} // namespace korva
