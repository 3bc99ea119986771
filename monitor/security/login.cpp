#include "monitor/security/login.h"

#include "foundation/memory/heap.h"
#include "foundation/support/guards.h"
#include "foundation/support/text.h"
#include "monitor/security/default_users.h"
#include "monitor/security/password_file.h"
#include "monitor/security/password_text.h"
#include "monitor/security/passwords.h"
#include "monitor/security/secrets.h"
#include "os/io.h"
#include "os/network.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <limits>

namespace korva {

std::int32_t passwdbg = 0;

namespace {

/// The vendor-specific RADIUS attribute that carries a role.
struct RoleAttribute {
    static constexpr std::uint8_t kType = 26;
    static constexpr std::uint32_t kVendor = 7394;
    static constexpr std::uint8_t kVendorType = 1;

    std::uint8_t type;
    std::uint8_t length;
    be32 vendor;
    std::uint8_t vendorType;
    std::uint8_t vendorLength;
    sbe32 role;
};
static_assert(sizeof(RoleAttribute) == 12);

constexpr std::int32_t kUnusableRole = std::numeric_limits<std::int32_t>::max();
constexpr std::array kLevelNames{"J779_READONLY", "J779_MAINTENANCE", "J779_READWRITE"};

[[gnu::format(printf, 1, 2)]] void trace(const char* format, ...)
{
    if (passwdbg == 0)
        return;
    std::va_list arguments;
    va_start(arguments, format);
    os::vfdprintf(os::kStdOut, format, arguments);
    va_end(arguments);
}

const UserRecord* findUser(std::span<const UserRecord> users, const char* name)
{
    const auto found = std::ranges::find_if(users, [&](const UserRecord& user) {
        return user.name[0] != '\0' && J779_Clean_Cmp(user.name, name, kUserNameLength) == 1;
    });
    trace("J779_LRS: Q935USER user %s %s\n", name, found == users.end() ? "not found" : "found");
    return found == users.end() ? nullptr : &*found;
}

const RoleRecord* findRole(const char* name, std::int32_t id)
{
    const RoleRecord* roles = nullptr;
    const int count = J779_RADIUS_Roles_Available(&roles);
    if (count == 0) {
        trace("J779_Login_Record_Setup: radius server configured but no Q935RADR table - should not happen\n");
        return nullptr;
    }

    const RoleRecord* last = nullptr;
    for (const RoleRecord& role : std::span(roles, count))
        if (role.id == id)
            last = &role;
    if (!last) {
        trace("J779_LRS: user %s roleid %d not found\n", name, id);
        return nullptr;
    }
    if (last->accessLevel < J779_READONLY || last->accessLevel > J779_READWRITE) {
        trace("J779_LRS: user %s map roleid %d not found\n", name, id);
        return nullptr;
    }
    trace("J779_LRS: user %s map roleid %d to %s\n", name, id, kLevelNames[last->accessLevel]);
    return last;
}

HeapPtr<UserRecord> loginInRole(const char* name, const RoleRecord& role)
{
    auto login = makeOnHeap<UserRecord>();
    if (login) {
        login->flags = role.flags;
        login->permissions = role.permissions;
        login->accessLevel = role.accessLevel;
        setPaddedText(login->name, name);
        std::ranges::copy(role.confirmationPassword, login->confirmationPassword);
        std::ranges::copy(role.loginText, login->loginText);
    }
    return login;
}

HeapPtr<UserRecord> loginRecord(const char* name, const UserRecord* users, int count, std::int32_t roleId)
{
    // A longer name would pass for whoever has its first characters.
    if (name[0] == '\0' || std::strlen(name) > kUserNameLength)
        return nullptr;

    const auto candidates = users ? std::span(users, std::max(count, 0)) : configuredUsers();
    if (roleId < 0) {
        const UserRecord* user = findUser(candidates, name);
        return user ? makeOnHeap<UserRecord>(*user) : nullptr;
    }
    // Whoever names the users is checking that a person is still the same one, whatever the role.
    if (users && !findUser(candidates, name))
        return nullptr;
    const RoleRecord* role = findRole(name, roleId);
    return role ? loginInRole(name, *role) : nullptr;
}

/// The file may have changed since its users were registered, and it is the file that counts.
void refreshStoredPassword(const char* name)
{
    const std::string text = password_file_open(passwordFilePath()).value_or("");
    const auto lines = linesOfUser(text, name);
    os::ipcom_auth_userdel(name);
    if (!lines.empty())
        registerPasswordLine(kMonitorReporter, lines.back());
}

bool isStoredCredential(const char* name, std::string_view offered)
{
    std::string stored(kHashTextLength + kSaltTextLength, '\0');
    return J685_Password_Get(name, stored.data(), &stored[kHashTextLength]) == 0 && sameSecret(stored, offered);
}

} // namespace

UserRecord* J779_Validate_User(const char* name, const char* password, const UserRecord* users, int count)
{
    return validateUser(name, password, users, count, nullptr);
}

UserRecord* validateUser(const char* name, const char* password, const UserRecord* users, int count, bool* unanswered)
{
    if (unanswered)
        *unanswered = false;
    if (!name || !password)
        return nullptr;

    os::AuthReply reply{};
    {
        const DeletionDeferred untilAnswered;
        refreshStoredPassword(name);
        if (const int result = os::ipcom_auth_login(name, password, &reply); result != os::kOk) {
            if (unanswered)
                *unanswered = result == os::IPCOM_ERR_TIMEOUT;
            return nullptr;
        }
    }

    std::int32_t role = kNoRole;
    J779_Parse_Radius_Attribute(std::span(reply.attribute).first(reply.attributeLength), &role);
    return J779_Login_Record_Setup(name, users, count, role);
}

int J779_Parse_Radius_Attribute(std::span<const std::uint8_t> attribute, std::int32_t* role)
{
    RoleAttribute fields{};
    std::copy_n(attribute.begin(), std::min(attribute.size(), sizeof fields), recordBytes(fields).begin());
    if (fields.type != RoleAttribute::kType || fields.vendor != RoleAttribute::kVendor ||
        fields.vendorType != RoleAttribute::kVendorType)
        return -1;

    // The server meant to limit the user to a role. Taking a bad one for none would give them their own rights.
    const bool sound = fields.length >= sizeof fields && fields.length <= attribute.size() &&
                       fields.vendorLength == sizeof fields - offsetof(RoleAttribute, vendorType) && fields.role >= 0;
    *role = sound ? fields.role.value() : kUnusableRole;
    return 0;
}

UserRecord* J779_Login_Record_Setup(const char* name, const UserRecord* users, int count, std::int32_t role)
{
    auto login = loginRecord(name, users, count, role);
    trace("J779_LRS: user %s login %s\n\n", name, login ? "OK" : "FAILED");
    return login.release();
}

int J779_Monitor_Access(const UserRecord* login)
{
    return login ? login->accessLevel.value() : -1;
}

int J779_Clean_Cmp(const char* a, const char* b, int limit)
{
    const auto trimmed = [limit](const char* text) {
        const std::string_view within(text, strnlen(text, std::max(limit, 0)));
        return within.substr(0, within.find_last_not_of(" \t") + 1);
    };
    return trimmed(a) == trimmed(b) ? 1 : 0;
}

int J779_Auth_Login(const char* name, const char* password, int mode)
{
    if (!name || !password)
        return -1;
    if (J685_Default_Users_Active(false) == 1)
        return J685_Verify_Default_Users(name, password, mode);
    if (mode == kPasswordIsStoredHash)
        return isStoredCredential(name, password) ? 0 : -1;

    const int result = J685_Password_Verify(name, password);
    if (result == kNoPasswordFile)
        return J685_Verify_Default_Users(name, password, mode);
    return result == kPasswordMatches ? 0 : -1;
}

} // namespace korva
