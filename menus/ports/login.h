/// The login window: a process that the port master starts for a carriage return on an idle port.
#pragma once

#include "menus/ports/port.h"

#include <cstdint>

namespace korva::menus {

/// Their argument is the address of the port. The second takes the user whom the SSH server has let in.
void q935_login(const StartArguments& arguments);
void q935_ssh_login(const StartArguments& arguments);

/// The ticks for which a port still takes no login, after one that failed on every attempt.
std::uint32_t remainingLockOut(vr_master_ctx& port);

/// Hangs up and calls the user's number. False when that user gave up, or the call did not come about.
[[nodiscard]] bool dialBack(vr_master_ctx& port, const UserRecord& user);
/// After a login that came to nothing.
void resetModem(vr_master_ctx& port);

} // namespace korva::menus
