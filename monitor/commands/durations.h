/// The bodies of the commands that set a time: "al", "eds" and "ela". A refused value changes nothing.
#pragma once

#include "foundation/system/command_status.h"

namespace korva {

/// Shows the session's auto-logout time, after setting it when minutes are given.
CommandStatus J685_Change_Autologout(Arguments arguments);

// A window lasts 60 to 600 seconds; "/c" gives 0. Closing it in time is the caller's job.

CommandStatus J685_EnableDebugShell(Arguments arguments, int* seconds);
/// Sets the network stack's `ipcom_localAuthenticationDuration`.
CommandStatus J685_EnableLocalAuthentication(Arguments arguments);

} // namespace korva
