/// Trees of menus, and how an application gets its own into the application menu.
#pragma once

#include "foundation/executive/process.h"
#include "menus/windows/display.h"

#include <cstdint>

namespace korva {

/// The keys of every menu, beside the port master's.
inline constexpr vr_key_entry st_menu_key_list[] = {{key::topMenu, ""}, {key::escape, ""}, {}};

struct vr_menu_control_block;

/// A function or a sub-menu. The function gets the item's number, from 1, and returns the key that ended it.
struct vr_menu_action {
    int (*function)(vr_wcb* window, int item) = nullptr;
    const vr_menu_control_block* subMenu = nullptr;
};

struct vr_menu_control_block {
    int perColumn;
    int columns;
    Label title;
    const vr_menu_item* items;
    const vr_menu_action* actions; ///< One for each item.
};

/// Runs an application's menu in the process that the application menu started for it, and ends that process when the
/// user leaves.
int do_application_menu(vr_wcb* window, const vr_menu_control_block* menu);
/// Returns the key with which the user left. The top menu of a window is left only by logging out.
int vr_do_menu(vr_wcb* window, const vr_menu_control_block* menu, int depth, bool top);

constexpr std::size_t kMaxMenuNameLength = 20;

// The results of a registration, beside 0.
constexpr int kMenuNameTooLong = -1;
constexpr int kMenuHasStartArguments = -2;
constexpr int kMenuReservedWordSet = -3;
constexpr int kMenuRefused = -4;
constexpr int kMenuNotAnswered = -5;

/// Lists a menu for the users who have view bit 0 of the application. Choosing it starts the descriptor's process as
/// `vr_call_subordinate_32` does. The caller, a process, waits until the menus run; the descriptor must stay.
int velmoris_menu_add_32(const char* name, int application, const proc_desc* descriptor, std::uint32_t argument);
/// For an application that calls the forms without "_32".
int velmoris_menu_add(const char* name, int application, const proc_desc* descriptor, std::uint32_t argument);

} // namespace korva
