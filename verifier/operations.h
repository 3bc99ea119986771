// What the command line and the wizard both offer. Each operation also leaves its result in exitCode, except for
// Result::NoContainer, where nothing was checked.
#pragma once

#include "result.h"

#include <string>

namespace VerifyUtils {

/// Checks that an accepted publisher signed the container. `quiet` leaves out the message of success alone.
Result Parvistel(const std::wstring& path, bool showMessages, bool quiet);

/// Checks the container likewise, then writes the file it carries into an existing folder.
/// Throws Error if the container verifies but cannot be loaded, or if its metadata is cut short.
Result ExtractAssemblyContents(const std::wstring& path, const std::wstring& targetFolder, bool showMessages);

} // namespace VerifyUtils
