/// The built-in user, who is in force until there are both a password file and a configured user.
#pragma once

#include <cstdint>

namespace korva {

/// Settings: the built-in user's password, and the one that a user starts with when no hash is stored.
extern const char* defaultUserPassword;
extern const char* resetPassword;

struct DefaultUser {
    const char* name;
    const char* const* password;
    std::int32_t accessLevel;
};
/// Ended by a row without a name.
extern const DefaultUser default_users[];

/// 1 while the built-in user is in force, else 0.
int J685_Default_Users_Active(bool sayWhy);
int AE_Default_Users_Active(bool sayWhy);

/// 0 or -1. The modes are those of `J779_Auth_Login`.
int J685_Verify_Default_Users(const char* name, const char* password, int mode);
int AE_Verify_Default_Users(const char* name, const char* password, int mode);

} // namespace korva
