/// The installer itself. docs/installing.md tells what it does, and what a power cut leaves at each point.
#pragma once

namespace korva {

/// Installs the release that the module carries, and then reboots or waits for a power cycle. It returns only when
/// the engineer stopped it (0) or it failed (-1).
int korvaAutoExtract();
/// The same, as a build for another release would do it.
int installRelease(int target);

} // namespace korva
