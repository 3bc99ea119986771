/// Users and roles for a test's configuration.
#pragma once

#include "foundation/support/text.h"
#include "monitor/security/user_record.h"
#include "tests/support/configuration.h"

#include <initializer_list>

namespace korva::test {

inline UserRecord userNamed(std::string_view name, int accessLevel = J779_READWRITE)
{
    UserRecord user{};
    setPaddedText(user.name, name);
    user.accessLevel = static_cast<std::int16_t>(accessLevel);
    return user;
}

/// All of them Read/Write.
inline make_config::Table userTable(std::initializer_list<std::string_view> names)
{
    std::vector<UserRecord> users;
    for (const std::string_view name : names)
        users.push_back(userNamed(name));
    return tableOf(kUserTable, users);
}

} // namespace korva::test
