/// The RADIUS client. Its settings are "radius.server" (host or host:port), "radius.secret", "radius.timeout" (seconds
/// for each try) and "radius.retries".
#pragma once

#include "os/network.h"

#include <string_view>

namespace host {

/// Whether logins go to a server, usable or not.
bool radiusConfigured();

/// What the server made of a login. A server that never answered, or that the board could not ask, has judged
/// nothing: the login is refused, but it is no wrong password.
enum class RadiusVerdict { accepted, refused, unanswered };

struct RadiusAnswer {
    RadiusVerdict verdict;
    os::AuthReply reply; ///< What an accepted login came with.
};

/// Only the calling task waits.
RadiusAnswer radiusLogin(std::string_view name, std::string_view password);

} // namespace host
