/// The installer's last step: the boot-flash package, installed by the process "AEHT".
#pragma once

#include "foundation/executive/process.h"

#include <string>

namespace korva {

/// Starts the process and waits for it, for half an hour at most. False, after a message, unless it succeeded.
[[nodiscard]] bool runPackageProcess(const std::string& path, int target);

/// True from the process's start until it has finished, also after the wait for it ended: meanwhile it may be
/// programming the boot flash, and nothing else may change the firmware.
[[nodiscard]] bool packageProcessRunning();
/// Running, but suspended (by `sp`, say): then it finishes only once it is resumed.
[[nodiscard]] bool packageProcessSuspended();

/// Its arguments are the addresses of the package's path and of the word that gets the status.
void processHspFile_Task(const StartArguments& arguments);

} // namespace korva
