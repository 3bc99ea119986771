#include "menus/logs/login_log.h"

#include "foundation/support/guards.h"
#include "foundation/support/text.h"
#include "foundation/system/link_stubs.h"
#include "foundation/time/clock.h"

namespace korva::menus {
namespace {

void report(UserEventType type, const vr_login_entry* entry)
{
    const UserLogMessage message{.type = type, .loginLogEntry = entry};
    korvaSLCUserLogMsg(&message);
}

} // namespace

void login_book(LoginRing& log, const UserRecord& user, std::string_view portName)
{
    vr_login_entry entry{};
    get_t(&entry.loginDate, &entry.loginTime, nullptr);
    setText(entry.userName, fieldText(user.name));
    setText(entry.portName, portName);

    const PreemptionOff otherPorts;
    report(UserEventType::VRLGIN, log.append(entry));
}

void user_logout(LoginRing& log, std::string_view portName)
{
    const PreemptionOff otherPorts;
    for (int index = log.size() - 1; index >= 0; --index)
        if (vr_login_entry& entry = log[index]; fieldText(entry.portName) == portName) {
            get_t(&entry.logoutDate, &entry.logoutTime, nullptr);
            entry.loggedOut = 1;
            report(UserEventType::VRLGOUT, &entry);
            return;
        }
}

} // namespace korva::menus
