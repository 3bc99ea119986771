/// The users and the RADIUS roles of a configuration.
#pragma once

#include "foundation/config/start_up_heap.h"
#include "foundation/support/big_endian.h"

#include <array>
#include <cstddef>

namespace korva {

using start_up_heap::kUserTable;
inline constexpr char kRoleTable[] = "Q935RADR";

constexpr std::size_t kUserNameLength = start_up_heap::kUserNameLength;
constexpr std::size_t kMaxPasswordLength = 128;

// Access levels.
constexpr int J779_READONLY = 0;
constexpr int J779_MAINTENANCE = 1;
constexpr int J779_READWRITE = 2;

struct AccessFlags {
    be16 displayOptions; ///< How the menus show dates and times.
    sbe16 autoLogout;    ///< Seconds without a key; 0 for never.
};

/// What a user may see and do in one application's menus.
struct Permission {
    sbe32 application; ///< -1 in the first entry gives every right in every application.
    be32 changeMask;
    be32 viewMask;
};
using PermissionBlock = std::array<Permission, 64>;

/// A row of the user table, and the record of a login. Its texts have no terminator when they are full.
struct UserRecord {
    AccessFlags flags;
    sbe16 dialBackDelay; ///< In seconds; 0 for a user who is not called back.
    char dialBackNumber[26];
    PermissionBlock permissions;
    sbe16 accessLevel;
    char name[kUserNameLength]; ///< Empty in a row without a user.
    char unused[22];
    char confirmationPassword[22]; ///< The menus ask for it before an operation.
    char loginText[42];
};
static_assert(sizeof(UserRecord) == 910 && offsetof(UserRecord, accessLevel) == 800);

/// A row of the role table: the rights of whoever the RADIUS server gives this role.
struct RoleRecord {
    sbe16 id;
    char unused[32];
    AccessFlags flags;
    PermissionBlock permissions;
    sbe16 accessLevel;
    char confirmationPassword[22];
    char loginText[42];
};
static_assert(sizeof(RoleRecord) == 872 && offsetof(RoleRecord, accessLevel) == 806);

} // namespace korva
