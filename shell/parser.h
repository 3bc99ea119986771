/// From a typed line to a handler, and from its status to what the user sees.
#pragma once

#include "monitor/security/user_events.h"
#include "os/shell.h"
#include "shell/command_table.h"

namespace korva {

/// The parser of both maintenance interpreters.
int korvaParser(os::ShellId shell, const char* line);

/// Whether the session's access level meets the requirement.
bool checkAccess(Requirement requirement);
/// Says that it does not, and gives `kAccessDenied`.
CommandStatus denyAccess();

/// Prints a handler's status on the error output. Returns what the kernel shell is told.
int reportStatus(const CommandEntry& row, CommandStatus status);

/// Records a command for the system log. True when it raised the log's priority, so that the record is out before the
/// controller restarts; the caller then restores it.
bool korvaLogShellCommand(const char* name, const char* argumentText);
/// Reports an event in the name of the session's user. A null format gives no text.
[[gnu::format(printf, 2, 3)]] int logSyslogMessage(UserEventType event, const char* format, ...);

} // namespace korva
