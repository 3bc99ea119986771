/// The RADIUS client. Its settings are "radius.server" (host or host:port), "radius.secret", "radius.timeout" (seconds
/// for each try) and "radius.retries".
#pragma once

#include "os/network.h"

#include <optional>
#include <string>

namespace host {

/// Whether logins go to a server, usable or not.
bool radiusConfigured();

/// Nothing unless the server accepts. Only the calling task waits.
std::optional<os::AuthReply> radiusLogin(const std::string& name, const std::string& password);

} // namespace host
