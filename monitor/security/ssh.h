/// Starting and stopping the network stack's SSH server, and the two hooks that it calls.
#pragma once

#include "monitor/security/user_record.h"

#include <cstdint>

namespace korva {

/// Both return the network stack's result.
int startSSH();
int stopSSH();

constexpr int kCommandSshService = 0;
constexpr int kVelmorisSshService = 1;
int korvaSSHgetport(int service, int defaultPort);

/// The number of the menus' network ports, or -1, which means no limit, while there is no port table.
int korvaSSHMaxClientsGet();

extern "C" {

/// 0 with the access level and a login record that the caller owns, or `os::IPCOM_ERR_AUTH_FAILED`.
int korvaSSHAuthLogin(const char* name, const char* password, std::int16_t* accessLevel, UserRecord** login);

/// Hands a terminal to the menus, and returns 0 when they are done with it; by then `done` has been called and the
/// login record is freed. A session that is refused gives -1, and its record stays with the caller.
int korvaSSHStart(int terminal, void (*done)(void* argument), void* argument, UserRecord* login);
}

} // namespace korva
