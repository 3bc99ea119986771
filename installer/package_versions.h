/// Comparing a package's versions with the installed ones. Versions match as whole words: "2.8" is not "2.81".
#pragma once

#include "installer/caller.h"

#include <string_view>

namespace korva {

enum class Installed {
    other, ///< Or unknown: an update is required.
    same,
    noCard, ///< No expansion card answers, so there is nothing to update.
};

/// Prints the installed version, in the caller's style.
using VersionComparison = Installed(std::string_view version, Caller caller);

/// A development build never counts as the same.
VersionComparison VersCompare_Bootrom;
VersionComparison VersCompare_BRAX;
VersionComparison VersCompare_ERI;
VersionComparison VersCompare_PMC_FPGA;

} // namespace korva
