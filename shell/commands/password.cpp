#include "shell/commands/password.h"

#include "foundation/config/partitions.h"
#include "foundation/executive/events.h"
#include "foundation/executive/process.h"
#include "foundation/support/text.h"
#include "foundation/system/command_switches.h"
#include "monitor/security/login.h"
#include "monitor/security/passwords.h"
#include "monitor/security/secrets.h"
#include "monitor/security/user_events.h"
#include "monitor/upcalls.h"
#include "os/tty.h"
#include "shell/commands/handlers.h"
#include "shell/commands/password_rules.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace korva {
namespace {

constexpr CommandStatus kInStandby = 0x201;
constexpr CommandStatus kInServiceMode = 0x202;
constexpr CommandStatus kWhileDisabled = 0x203;
constexpr CommandStatus kNoPrivileges = 0x20A;
constexpr CommandStatus kNoArgument = 0x20B;
constexpr CommandStatus kNoUsers = 0x20D;
constexpr CommandStatus kNameTooLong = 0x20E;
constexpr CommandStatus kUnknownUser = 0x20F;
constexpr CommandStatus kTooManyFailures = 0x214;
constexpr CommandStatus kNotStored = 0x215;
constexpr CommandStatus kNotRedundant = 0x21E;
constexpr CommandStatus kSyncFailed = 0x220;
constexpr CommandStatus kNoSyncProcess = 0x222;

constexpr int kAttempts = 3;
constexpr int kPromptPauseTicks = 100;
constexpr p2vName kSyncProcess = "Q892";
constexpr std::uint32_t kSyncEvent = 1;

/// Leaves nothing on the stack for a memory dump to find.
struct TypedPassword : Pinned {
    char text[kMaxPasswordLength + 1]{};

    ~TypedPassword() { wipe(text, sizeof text); }
    int read(const char* prompt) { return get_password(text, sizeof text, prompt); }
};

CommandStatus refuse(CommandStatus status, const char* reason)
{
    os::printf("ERROR: %s\n", reason);
    return status;
}

/// False after a character that is not allowed.
bool readHidden(std::span<char> characters, std::size_t& length)
{
    unsigned char key = 0;
    while (os::read(os::kStdIn, &key, 1) == 1 && length < characters.size() && key != '\n' && key != '\r') {
        if (key == '\b')
            length -= length > 0 ? 1 : 0;
        else if (std::isprint(key) || std::isspace(key))
            characters[length++] = static_cast<char>(key);
        else
            return false;
    }
    return true;
}

bool askOnce(TypedPassword& password, const char* userName)
{
    if (password.read("New password: ") != 0) {
        os::puts("ERROR: Invalid character entered");
        return false;
    }
    if (password_criteria(password.text, userName) != 0)
        return false;

    TypedPassword repeated;
    if (repeated.read("Re-enter new password: ") == 0 && sameSecret(password.text, repeated.text))
        return true;
    os::puts("ERROR: The two passwords do not match");
    return false;
}

bool askForPassword(TypedPassword& password, const char* userName)
{
    for (int attempt = 1; !askOnce(password, userName); ++attempt) {
        if (attempt == kAttempts)
            return false;
        os::puts("Try Again\r");
    }
    return true;
}

CommandStatus checkUser(const char* name)
{
    const auto users = configuredUsers();
    if (users.empty())
        return refuse(kNoUsers, "Q935USER table not found or empty");
    if (const std::size_t length = std::strlen(name); length > kUserNameLength) {
        os::printf("ERROR: Invalid user name (%s) length: %zu\n", name, length);
        return kNameTooLong;
    }
    if (std::ranges::none_of(users, [&](const UserRecord& user) { return fieldText(user.name) == name; })) {
        os::printf("ERROR: User '%s' not found in Q935USER table\n", name);
        return kUnknownUser;
    }
    return kSuccess;
}

CommandStatus changePassword(const char* name)
{
    if (const CommandStatus status = checkUser(name); status != kSuccess)
        return status;

    TypedPassword password;
    const bool agreed = askForPassword(password, name);
    os::puts("");
    if (!agreed)
        return refuse(kTooManyFailures, "Too many failures - password not changed");

    const CtrlCBlocked uninterrupted;
    if (J685_Passwd(name, password.text) != kSuccess)
        return refuse(kNotStored, "Password update failed");
    os::printf("Password update successful\n");
    reportUserEvent(UserEventType::PWCHG, korvaUserName(), korvaChannelName(), name);
    return kSuccess;
}

CommandStatus requestSynchronisation()
{
    constexpr char kNotSupported[] = "Password file sync not supported in current mode";
    if (!(systemState() & kStateRedundant))
        return refuse(kNotRedundant, kNotSupported);
    Pid synchroniser{};
    if (ident_p(kSyncProcess, &synchroniser) != p2vStatus::ok)
        return refuse(kNoSyncProcess, kNotSupported);
    if (signal_v(synchroniser, kSyncEvent) != p2vStatus::ok)
        return refuse(kSyncFailed, "Password file sync failed");
    os::puts("Password file sync initiated");
    return kSuccess;
}

} // namespace

int get_password(char* buffer, std::size_t size, const char* prompt)
{
    // Echo goes off before the prompt, or whoever answers at once would see their password. CR LF stays one line end.
    const int options = os::ioctl(os::kStdIn, os::kFioGetOptions);
    os::ioctl(os::kStdIn, os::kFioSetOptions, options & os::kOptCrMod);
    os::printf("%s", prompt);
    os::taskDelay(kPromptPauseTicks);

    std::size_t length = 0;
    const bool valid = readHidden({buffer, size - 1}, length);
    buffer[length] = '\0';

    os::ioctl(os::kStdIn, os::kFioSetOptions, options);
    os::puts("");
    return valid ? 0 : -1;
}

CommandStatus PASSWD(const char* argument)
{
    if (os::shellDataGet(os::shellFromTaskGet(os::taskIdSelf()), "ACCESS") == J779_READONLY)
        return refuse(kNoPrivileges, "Insufficient privileges to run 'passwd' command");
    if (!argument || argument[0] == '\0')
        return kNoArgument;

    switch (switchLetter(argument)) {
    case kNotASwitch:
        return changePassword(argument);
    case 'S':
        return requestSynchronisation();
    default:
        return kInvalidSwitch;
    }
}

CommandStatus passwdCommandFunc(Arguments arguments)
{
    if (arguments.size() != 2)
        return kCommandError;

    const std::uint32_t state = systemState();
    if (state & kStateStandby)
        return refuse(kInStandby, "Password command not supported in standby mode");
    if (state & kStateServiceMode)
        return refuse(kInServiceMode, "Password command not supported in service mode");
    if ((state & kStateRedundant) && (state & kStateDisabled))
        return refuse(kWhileDisabled, "Password changes not allowed in Redundant or Disabled mode");
    return PASSWD(arguments[1]);
}

CommandStatus pclCommandFunc(Arguments arguments)
{
    if (arguments.size() != 1)
        return kCommandError;
    showPasswdComplexity();
    return kSuccess;
}

} // namespace korva
