/// The RADIUS client. Its settings are "radius.server" (host or host:port), "radius.secret", "radius.timeout" (seconds
/// for each try) and "radius.retries".
#pragma once

#include "os/network.h"

#include <optional>
#include <string_view>

namespace host {

/// Whether logins go to a server, usable or not.
bool radiusConfigured();

/// Nothing unless the server accepts. Only the calling task waits.
std::optional<os::AuthReply> radiusLogin(std::string_view name, std::string_view password);

} // namespace host
