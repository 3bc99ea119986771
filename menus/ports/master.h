/// The port master: the process that reads a port's keys, runs its sessions and serves its windows.
#pragma once

#include "menus/ports/port.h"

namespace korva::menus {

/// Its arguments are the addresses of the port's record and of the `Partition`, and 1 unless it is the partition's
/// first master, which creates what all of them share.
void q935_master(const StartArguments& arguments);

/// Creates a port's tables, exchanges and processes, or suspends the caller.
void setUpPort(vr_master_ctx& port, bool first);

/// Serves what the windows have asked for. False when that ends the session.
[[nodiscard]] bool q935_process_requests(vr_master_ctx& port);

/// Takes note of the carrier. False when the session has to end, as its caller is gone.
[[nodiscard]] bool callerPresent(vr_master_ctx& port);

} // namespace korva::menus
