/// The network stack: password hashes, logins, its settings, the SSH server and the network listings.
#pragma once

#include "os/kernel.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace os {

// Results beside `kOk`.
constexpr int IPCOM_ERR_FAILED = -1000;
constexpr int IPCOM_ERR_DUPLICATE = -1080;
constexpr int IPCOM_ERR_AUTH_FAILED = -1130;
/// A login refused with nobody having judged the password: the RADIUS server never answered.
constexpr int IPCOM_ERR_TIMEOUT = -1300;

// Passwords

/// The number of bytes that `ipcom_auth_hash` stores.
int ipcom_auth_hash_get();
int ipcom_auth_hash(const char* password, const std::uint8_t* salt, std::size_t saltLength, std::uint8_t* hash);
/// Bytes that nobody can predict.
int ipcom_random_bytes(std::span<std::uint8_t> bytes);

/// Enters a user into the stack's store, with hash and salt as Base64 texts. A user who is there already gets the new
/// password, and the result is `IPCOM_ERR_DUPLICATE`.
int ipcom_auth_useradd_hash(const char* name, const char* hashText, int userId, int groupId, const char* saltText);
int ipcom_auth_userdel(const char* name);

// Logins

/// What came with an accepted login.
struct AuthReply {
    std::array<std::uint8_t, 255> attribute; ///< The RADIUS reply's role attribute, as on the wire.
    std::size_t attributeLength;             ///< 0 when there is none.
};

/// Asks the RADIUS server where there is one, and the store otherwise. Only the calling task waits for the server.
int ipcom_auth_login(const char* name, const char* password, AuthReply* reply);
/// While this is above 0, a login that the RADIUS server does not accept is tried against the store.
extern std::int32_t ipcom_localAuthenticationDuration;
/// The number of RADIUS servers that the client can use.
int radiusServerCount();

// Settings

constexpr int kSysvarOverwrite = 1;

/// Without `kSysvarOverwrite`, a variable that has a value keeps it, and the result is `IPCOM_ERR_DUPLICATE`.
int ipcom_sysvar_set(const char* name, const char* value, int flags);
/// `fallback` when the variable is not set or not a number.
int ipcom_sysvar_get_as_int(const char* name, int fallback);

// Daemons. There is one, "ipssh". It serves the shell on "ipssh.port" and the menus on "ipssh.port2" (0: not at all),
// each to at most "ipssh.max_clients" users, and calls the module's `korvaSSHAuthLogin` and `korvaSSHStart`.

int ipcom_ipd_start(const char* name);
/// Takes no further connections; the open sessions go on.
int ipcom_ipd_kill(const char* name);

// Hosts and listings. The listings go to the caller's standard output.

/// The address of a name or of a dotted text, or `kError`.
int hostGetByName(const char* name, std::uint32_t* address);

int arpShow();
/// Null stands for all interfaces.
int ifShow(const char* name);
/// "netstat" and either "-naP" for the sockets or "-rn" for the routes.
int ipnet_cmd_netstat(int argc, const char* const* argv);
/// `kOk` when the host answered.
int ping(const char* host, int packets);

} // namespace os
