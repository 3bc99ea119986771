/// Who may log in, and with which rights.
#pragma once

#include "monitor/security/user_record.h"

#include <cstdint>
#include <span>

namespace korva {

/// Set this from the C interpreter to see why a login is refused.
extern std::int32_t passwdbg;

/// Has the network stack check the password, and returns a login record that the caller frees, or null. Its rights
/// are those of the role that a RADIUS server named, or else the user's own. Where `users` is given, nobody else is
/// accepted; null stands for the configured users.
[[nodiscard]] UserRecord* J779_Validate_User(const char* name, const char* password, const UserRecord* users,
                                             int count);
/// As `J779_Validate_User`; a refusal also says whether nobody judged the password, as when the RADIUS server never
/// answered. Such a refusal is no wrong password.
[[nodiscard]] UserRecord* validateUser(const char* name, const char* password, const UserRecord* users, int count,
                                       bool* unanswered);

/// The access level, or -1 without a record.
int J779_Monitor_Access(const UserRecord* login);

/// Both return the number of rows and give the first, or null, where `rows` is not null. The rows are a copy that is
/// made on first success and kept until the restart, so that logins outlive the clearing of the database.
int J779_Security_Available(const UserRecord** rows);
int J779_RADIUS_Roles_Available(const RoleRecord** rows);

inline std::span<const UserRecord> configuredUsers()
{
    const UserRecord* rows = nullptr;
    const auto count = static_cast<std::size_t>(J779_Security_Available(&rows));
    return {rows, count};
}

/// The mode in which the password argument is the stored hash text followed by the salt text. No login uses it.
constexpr int kPasswordIsStoredHash = 1;

/// Checks against the password file alone, or against the built-in user while that is in force. 0 or -1.
int J779_Auth_Login(const char* name, const char* password, int mode);

/// 1 when the texts are equal within `limit` characters, apart from blanks and tabs at the end of one; else 0.
int J779_Clean_Cmp(const char* a, const char* b, int limit);

// The steps of `J779_Validate_User`.

constexpr std::int32_t kNoRole = -1;

/// 0 with the role, or -1 when the attribute is not one that carries a role. One that claims to, but is malformed,
/// gives a role that no table can hold.
int J779_Parse_Radius_Attribute(std::span<const std::uint8_t> attribute, std::int32_t* role);
[[nodiscard]] UserRecord* J779_Login_Record_Setup(const char* name, const UserRecord* users, int count,
                                                  std::int32_t role);

} // namespace korva
