/// What the user of a window may do.
#pragma once

#include "foundation/system/user_info.h"
#include "menus/windows/window.h"

namespace korva {

/// The id under which the menus test their own rights.
constexpr int kMenusApplication = 935;

enum class Right : int { change = 0, view = 1 };

/// 1 when that bit of the user's mask for the application is set, else 0. `showRefusal` takes five seconds.
int vr_access_check_32(vr_wcb* window, bool showRefusal, int application, Right right, int bit);
int vr_access_check_lr(const UserRecord* login, int application, Right right, int bit);

/// The user and the port, for WIN's commands. 0, or -1 when nobody is logged in.
int vr_get_userinfo(const vr_wcb* window, win_userinfo* user);

} // namespace korva
