/// Releases are compared by three-digit codes: 162 stands for the board-support revision "1.6/2".
#pragma once

#include <optional>
#include <string_view>

namespace korva {

/// The release that brought /user. The customer's files moved there in the next.
constexpr int kReleaseWithUserVolume = 140;
/// The first that knows the expansion card.
constexpr int kReleaseWithPmc = 150;
/// What every revision counts as that has no code of its own.
constexpr int kLatestKnownRelease = 170;

struct ReleaseChange {
    int running; ///< The release that the update began from, even after its kernel has been replaced.
    int target;
};

int releaseOf(std::string_view bspRevision);
/// Whether the new kernel must run before the rest is installed.
[[nodiscard]] bool needsTwoPhases(ReleaseChange change);

// Two files on /tffs0 carry an update across its reboot. Failures are reported, and the update goes on.

/// Keeps the code of the old release until `forgetRunningRelease`. Returns 1, or -1.
int backupRunVerFile(int running);
/// Nothing when none is kept, which is reported if one is `expected`.
std::optional<int> keptRunningRelease(bool expected);
/// Once the update is done: also removes what an interrupted write left of either file.
void forgetRunningRelease();

/// Says that the new kernel is in place.
void requestSecondPhase();
/// Whether it was requested. The request is used up.
[[nodiscard]] bool takeSecondPhaseRequest();

} // namespace korva
