#pragma once

#include "foundation/system/command_status.h"

#include <cstddef>

namespace korva {

/// Asks for a user's new password and stores it. "/s" has a redundant system synchronise its password files instead.
CommandStatus PASSWD(const char* argument);

/// Prompts, and reads a password from standard input without showing it. The buffer is terminated in any case. 0, or
/// -1 for a character that no password may hold.
int get_password(char* buffer, std::size_t size, const char* prompt);

} // namespace korva
