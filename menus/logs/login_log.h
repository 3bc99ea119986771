/// Who was logged in on which port, and when. Both calls also tell the system logger.
#pragma once

#include "menus/logs/rings.h"
#include "monitor/security/user_record.h"

#include <string_view>

namespace korva::menus {

void login_book(LoginRing& log, const UserRecord& user, std::string_view portName);
/// Stamps the port's newest entry.
void user_logout(LoginRing& log, std::string_view portName);

} // namespace korva::menus
