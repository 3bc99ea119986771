/// The module's entry, and the console shell that it falls back to.
#pragma once

#include "os/shell.h"

namespace korva {

/// Starts the module's services and runs the installer. If that returns, keeps a maintenance shell on the console for
/// ever. Returns -1, with the kernel's C shell running, when the services cannot be started.
extern "C" int korvaUsrApplInit();

/// Starts the maintenance shell on the console, and waits for the engineer's first key. Returns 0, -1 when the shell
/// ended before that, or the status of the call that failed.
int korvaShellStart(int accessLevel, os::ShellId* shell);

/// Gives the console time to send what it holds.
void rebootHook();
/// Admits everybody. Nothing in the module installs it.
int korvaShellLogin();

} // namespace korva
