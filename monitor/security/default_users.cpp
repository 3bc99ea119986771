#include "monitor/security/default_users.h"

#include "foundation/support/text.h"
#include "monitor/security/login.h"
#include "monitor/security/password_file.h"
#include "monitor/security/password_text.h"
#include "monitor/security/secrets.h"
#include "os/io.h"

#include <algorithm>

namespace korva {

const char* defaultUserPassword = "quoblt";
const char* resetPassword = "pivrodax";

const DefaultUser default_users[] = {
    {"recover", &defaultUserPassword, J779_READWRITE},
    {},
};

namespace {

const char* reasonForDefaultUsers()
{
    if (!password_file_exists(passwordFilePath()))
        return "Error: Q935SHAD file missing.";
    const auto users = configuredUsers();
    if (users.empty())
        return "Error: Q935USER table missing or no records.";
    if (std::ranges::all_of(users, [](const UserRecord& user) { return fieldText(user.name).empty(); }))
        return "Error: Q935USER contains records with blank usernames.";
    return nullptr;
}

/// No hash of a built-in password is stored, so the one on offer is checked under its own salt.
bool isCredentialOf(const DefaultUser& user, std::string_view offered)
{
    if (offered.size() != kHashTextLength + kSaltTextLength)
        return false;
    const auto credential = password_create(*user.password, offered.substr(kHashTextLength));
    if (!credential)
        os::printf("ERROR: The password of user %s could not be hashed\n", user.name);
    return credential && sameSecret(*credential, offered);
}

} // namespace

int J685_Default_Users_Active(bool sayWhy)
{
    const char* reason = reasonForDefaultUsers();
    if (reason && sayWhy)
        os::puts(reason);
    return reason ? 1 : 0;
}

int J685_Verify_Default_Users(const char* name, const char* password, int mode)
{
    const DefaultUser* user = default_users;
    while (user->name && name && std::string_view(user->name) != name)
        ++user;
    if (!user->name || !name || !password)
        return -1;

    const bool accepted =
        mode == kPasswordIsStoredHash ? isCredentialOf(*user, password) : sameSecret(password, *user->password);
    return accepted ? 0 : -1;
}

int AE_Default_Users_Active(bool sayWhy)
{
    return J685_Default_Users_Active(sayWhy);
}

int AE_Verify_Default_Users(const char* name, const char* password, int mode)
{
    return J685_Verify_Default_Users(name, password, mode);
}

} // namespace korva
