#pragma once

#include "platform/host/network/ssh_server.h"

#include <libssh/libssh.h>

namespace host {

/// Until its session starts, a connection does its key exchange and password checks for whoever connects, so it is
/// less urgent than the watchdog's service and than the applications' processes (of priority 56 and more): a flood
/// of clients may slow the server, but never keep the watchdog from being kicked or the controller's work from being
/// done.
constexpr int kConnectionPriority = 200;

/// Speaks SSH on an accepted connection, in the calling task, until either side ends it. A client logs in by password
/// and gets one interactive session; commands, subsystems and forwarding are refused. Once that session has started,
/// the task passes its keys and output before the applications' processes, within a share of the processor.
void serveSshConnection(SshService service, ssh_session connection);

} // namespace host
