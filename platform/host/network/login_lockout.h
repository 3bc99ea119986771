/// What holds back somebody who guesses passwords over SSH. The failed logins of each user name are counted over all
/// connections to either service; after as many as the module publishes in `_sshinvalidattempts`, the name is refused
/// for `_sshlockoutduration` minutes, and the kernel error log says so. Either value at 0 or below turns this off.
#pragma once

#include <functional>
#include <string_view>

namespace host {

/// What a check made of a password. `unjudged` refuses the login without counting a failure: nobody said whether the
/// password was right, as when the RADIUS server never answered.
enum class LoginCheck { accepted, refused, unjudged };

/// Runs the check of a password unless the name is locked out, and counts its result. A name's count starts again
/// from 0 when it logs in and when its lock-out ends; refusals during the lock-out neither count nor lengthen it.
/// False, without running the check, while the name is locked out, or while so many of its checks are under way that
/// their failing would lock it. True only when the check accepts.
bool tryLogin(std::string_view name, const std::function<LoginCheck()>& check);

} // namespace host
