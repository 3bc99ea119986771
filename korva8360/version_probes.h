/// The versions of the firmware outside the volumes. Each probe gives null when it finds none, and overwrites its
/// previous text. The boot ROM's version is `os::sysBootromVersion`.
#pragma once

namespace korva {

/// The rest of the recovery image's name.
const char* korvFindEriVersion();
/// At most 32 characters.
const char* korvFindBraxVersion();
/// Major and minor number, such as "2.8".
const char* korvFindPmcFpgaVersion();

} // namespace korva
