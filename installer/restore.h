/// Bringing the passwords, the host keys and the configuration to where the new release looks for them.
#pragma once

#include "foundation/system/command_status.h"
#include "installer/release.h"

namespace korva {

/// For a release that knows nothing of a configuration on /user: moves it to /tffs0. False when that failed.
[[nodiscard]] bool returnConfigurationToTffs0(ReleaseChange change);

/// False when the files could not be moved; they are then where they were. The step may be repeated.
[[nodiscard]] bool restoreSecurityFiles(ReleaseChange change);
/// Loads the configuration's file. False, after a notice, when there is none.
[[nodiscard]] bool restoreConfiguration(ReleaseChange change);

constexpr CommandStatus kConfigurationNotLoaded = 521;

/// Loads a file of S-records into configuration memory, and brings the passwords in line with its users. Returns 0,
/// -1 for a file that is missing or too large, or `kConfigurationNotLoaded`. A bad file changes nothing.
CommandStatus aeSC(const char* path);

} // namespace korva
