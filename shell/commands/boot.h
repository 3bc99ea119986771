/// Who is named when "boot" reports the users that a downloaded configuration added and deleted.
#pragma once

#include "foundation/system/command_status.h"

namespace korva {

/// As "boot" without a delay, for a command that restarts of its own accord: beside the installer's package step it
/// is refused without a question, which nobody would be there to answer.
CommandStatus rebootUnasked();

/// The session's user and channel, from now on.
void rememberDownloadUser();
void forgetDownloadUser();

} // namespace korva
