/// The screens that the built-in menus open. Unless a line says otherwise, each returns the key with which the user
/// left it: `key::logOut`, `key::topMenu` or `key::escape`.
#pragma once

#include "menus/windows/point_cursor.h"
#include "menus/windows/window.h"

#include <cstdint>
#include <span>

namespace korva::menus {

// What the lists and the editor also return: the editor is wanted for the cursor's point, in that mode.
constexpr int kDetailWanted = key::control('D');
constexpr int kForceWanted = key::control('F');

int vr_display_data(vr_wcb* window, vr_point_cursor* cursor, DisplayType type);
int q935_display_generic_data(vr_wcb* window, vr_point_cursor* cursor);
/// `members` are the points to step through, for a member of that complex object.
int q935_system_basic_force(vr_wcb* window, vr_point_cursor* cursor, std::uint32_t complexObject = 0,
                            std::span<const std::uint32_t> members = {});

/// 1 when the user knows the control password. Otherwise 0, and `*key` says how the question ended.
int q935_check_password(vr_wcb* window, int* key, bool restoreDialogLine);

int q935_system_date_time(vr_wcb* window);
int vr_database_sync(vr_wcb* window);
int vr_switch_over(vr_wcb* window);
int vr_comm_status_display(vr_wcb* window);

} // namespace korva::menus
