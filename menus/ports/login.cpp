#include "menus/ports/login.h"

#include "foundation/database/tables.h"
#include "foundation/memory/heap.h"
#include "foundation/serial/tio.h"
#include "foundation/support/guards.h"
#include "foundation/system/link_stubs.h"
#include "foundation/time/clock.h"
#include "menus/logs/login_log.h"
#include "menus/windows/input.h"
#include "monitor/security/login.h"
#include "os/io.h"
#include "shell/warning_banner.h"

#include <algorithm>

namespace korva::menus {
namespace {

constexpr int kNameRow = 18;
constexpr int kPasswordRow = 19;
constexpr int kPromptColumn = 10;
constexpr int kAnswerColumn = 40;
constexpr int kFirstBannerRow = 15;
constexpr std::uint32_t kTypeAheadTicks = 50;
constexpr std::uint32_t kSerialGreetingTicks = 1000;
constexpr std::uint32_t kNetworkGreetingTicks = 2000;

/// A row of WWELCOME.
struct WelcomeRecord {
    sbe16 row;
    sbe16 column;
    be16 attribute;
    char text[80];
};
static_assert(sizeof(WelcomeRecord) == 86);

struct WelcomeLine {
    int row;
    Text text;
};
constexpr WelcomeLine default_welcome_list[] = {
    {7, Text::welcomeMaker}, {10, Text::welcomeCountry}, {12, Text::welcomeSystem}, {14, Text::welcomeLogin}};

enum class Outcome { accepted, denied, abandoned };

void showCentred(vr_wcb* window, Attribute attribute, int row, std::string_view line)
{
    showAt(window, attribute, row, std::max((kScreenColumns - static_cast<int>(line.size())) / 2, 1), line);
}

void showWelcome(vr_wcb* window)
{
    vr_display_clear_window_32(window);
    const auto configured = tableRecords<const WelcomeRecord>("WWELCOME");
    for (const WelcomeRecord& line : configured) {
        // Beyond the attributes lie the filter's controls.
        const bool isAttribute = line.attribute < number(OutputKind::control);
        showCentred(window, isAttribute ? static_cast<Attribute>(line.attribute.value()) : Attribute::bold, line.row,
                    fieldText(line.text));
    }
    if (configured.empty())
        for (const WelcomeLine& line : default_welcome_list)
            showCentred(window, Attribute::reverse, line.row, text(line.text));
}

void discardTypeAhead(vr_wcb* window)
{
    while (vr_get_key_timeout_32(window, kTypeAheadTicks) != key::timeout && !window->closing) {
    }
}

/// Nothing when the user leaves.
std::optional<std::string> ask(vr_wcb* window, Text prompt, int row, bool echo, int width)
{
    showAt(window, Attribute::normal, row, kPromptColumn, text(prompt));
    std::string answer;
    if (askText(window, echo, row, kAnswerColumn, width, answer) == key::logOut)
        return std::nullopt;
    return answer;
}

/// With `sameUser`, nobody but the one who logged in before is accepted.
bool validate(vr_master_ctx& port, const std::string& name, const std::string& password, bool sameUser)
{
    const DeletionDeferred countsTheAttempt;
    LoginState& login = port.login;
    bool unanswered = false;
    const HeapPtr<UserRecord> user(
        validateUser(name.c_str(), password.c_str(), sameUser ? &login.user : nullptr, sameUser ? 1 : 0, &unanswered));
    const bool accepted = user && (!sameUser || fieldText(user->name) == fieldText(login.user.name));
    if (accepted && !sameUser)
        login.user = *user;

    UserLogMessage message{.type = accepted ? UserEventType::AuthOk : UserEventType::AuthFailed,
                           .loginRecord = accepted ? &login.user : nullptr,
                           .failedAttempts = login.failures};
    if (!accepted)
        setText(message.userName, name);
    setText(message.channelName, port.taskName());
    korvaSLCUserLogMsg(&message);

    // A RADIUS server that never answered said nothing of the password: an outage locks nobody out.
    if (unanswered)
        return false;
    login.failures = accepted ? 0 : login.failures + 1;
    if (!accepted && login.failures >= port.record.loginAttempts)
        login.lockedSince = rtc_counter();
    return accepted;
}

Outcome q935_login_id(vr_master_ctx& port, bool sameUser)
{
    vr_wcb* window = port.windows.data();
    showWelcome(window);
    discardTypeAhead(window);
    while (port.login.failures < port.record.loginAttempts) {
        const auto name = ask(window, Text::enterUserName, kNameRow, true, kUserNameLength);
        const auto password = name ? ask(window, Text::enterPassword, kPasswordRow, false, kMaxPasswordLength) : name;
        if (!name || !password)
            return Outcome::abandoned;
        if (validate(port, *name, *password, sameUser))
            return Outcome::accepted;
    }
    return Outcome::denied;
}

Outcome authenticate(vr_master_ctx& port)
{
    const Outcome first = q935_login_id(port, false);
    if (first != Outcome::accepted || port.login.user.dialBackDelay == 0 || !port.record.hasModem())
        return first;
    return dialBack(port, port.login.user) ? q935_login_id(port, true) : Outcome::abandoned;
}

void admit(vr_master_ctx& port, std::uint32_t greetingTicks)
{
    vr_wcb* window = port.windows.data();
    vr_display_dialog_line_32(window, std::string(fieldText(port.login.user.loginText)).c_str());
    if (window->closing)
        return;
    Q935_init_messages();
    login_book(*window->tables.logins, port.login.user, port.taskName());
    port.login.booked = true;
    vr_send_master_request_32(window, MasterRequest::loginAccepted, toAddress(&port.login.user));
    pauseWindow(window, greetingTicks);
}

void turnAway(vr_master_ctx& port, bool denied)
{
    vr_wcb* window = port.windows.data();
    port.login.busy = true;
    if (denied)
        vr_display_dialog_line_32(window, text(Text::accessDenied));
    if (port.record.hasModem())
        resetModem(port);
    if (denied) {
        port.login.lockedSince = rtc_counter();
        pauseWindow(window, remainingLockOut(port));
    }
    vr_send_master_request_32(window, MasterRequest::loginEnded);
}

/// Returns the row below it.
int q935_ssh_login_warning(vr_wcb* window)
{
    int row = kFirstBannerRow;
    for (const WarningLine& line : warningBanner())
        showAt(window, line.reverse ? Attribute::reverse : Attribute::normal, row++, 1, line.text);
    return row;
}

} // namespace

std::uint32_t remainingLockOut(vr_master_ctx& port)
{
    LoginState& login = port.login;
    if (!login.lockedSince)
        return 0;
    const std::uint32_t total = port.record.lockOutSeconds * kTicksPerSecond;
    if (const std::uint32_t passed = rtc_counter() - *login.lockedSince; passed < total)
        return total - passed;
    login.lockedSince.reset();
    login.failures = 0;
    return 0;
}

void q935_login(const StartArguments& arguments)
{
    vr_master_ctx& port = portOf(arguments);
    const Outcome outcome = authenticate(port);
    if (outcome == Outcome::accepted)
        admit(port, kSerialGreetingTicks);
    else
        turnAway(port, outcome == Outcome::denied);
}

void q935_ssh_login(const StartArguments& arguments)
{
    vr_master_ctx& port = portOf(arguments);
    vr_wcb* window = port.windows.data();
    const auto* user = static_cast<const UserRecord*>(tioLoginRecGet(port.output.descriptor()));
    if (!user) {
        os::printf("q935_ssh_login: login record is NULL\r");
        return;
    }
    port.login.user = *user;

    showWelcome(window);
    // Below the banner: on its last row the prompt would hide the banner's last line.
    const int promptRow = std::max(q935_ssh_login_warning(window), kFullWindowRows);
    writeAt(window, Attribute::reverse, promptRow, kPromptColumn, "Press any key to continue:");
    vr_get_key_timeout_32(window, kNoTimeLimit);
    admit(port, kNetworkGreetingTicks);
}

} // namespace korva::menus
