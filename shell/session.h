/// Maintenance sessions, for their commands and for the menus that start them. More is in "monitor/upcalls.h".
#pragma once

#include "monitor/upcalls.h"
#include "os/shell.h"

#include <cstddef>
#include <optional>

namespace korva {

/// Told by the name of the session's task. Every name but the three known ones is an SSH login's.
enum class SessionKind { console, serial, network, ssh };

SessionKind sessionKind();
/// 0 in a session on the console or on a serial port, else -1.
int testForTTY();
/// The channel that the starter gave the session.
std::optional<int> sessionChannel();

/// Takes the single-session lock without waiting. When it is held, says so on the descriptor (below 0: on the
/// caller's error output), pauses, and returns -1.
int korvaAcquireMonitorActiveSem(int fd);
/// Only for whoever took it.
void korvaReleaseMonitorActiveSem();

/// Sets the names for a session's log records. Either may be null, and need not be terminated within its length.
void korvaSetUserName_wLen(os::ShellId shell, const char* user, std::size_t userLength, const char* channel,
                           std::size_t channelLength);
void korvaSetUserName(os::ShellId shell, const char* user, const char* channel);

/// Has the session ended as if its time had run out. May be called at interrupt level.
void AutoLogoutExpiration(os::ShellId shell);
/// For the menus: whether that is how the session that they started last has ended.
bool endedByAutoLogout(os::ShellId shell);

constexpr int kPortGone = -9;
/// 0 while the descriptor can be read, else `kPortGone`.
int korvaTestPort(int fd);

/// For the C interpreter: returns the caller's session to the maintenance commands.
int korva();

} // namespace korva
