/// Who is named when "boot" reports the users that a downloaded configuration added and deleted.
#pragma once

namespace korva {

/// The session's user and channel, from now on.
void rememberDownloadUser();
void forgetDownloadUser();

} // namespace korva
