#pragma once

#include "platform/host/network/ssh_server.h"

#include <libssh/libssh.h>

namespace host {

/// Speaks SSH on an accepted connection, in the calling task, until either side ends it. A client logs in by password
/// and gets one interactive session; commands, subsystems and forwarding are refused.
void serveSshConnection(SshService service, ssh_session connection);

} // namespace host
