/// The keys that a window receives, and the lists of those that it offers.
#pragma once

#include "menus/texts/texts.h"

namespace korva {

/// A key is its byte, or one of these. The port master's commands arrive as `logOut` and `redraw`.
namespace key {

constexpr int control(char letter)
{
    return letter - '@';
}

constexpr int first = control('B');
constexpr int last = control('E');
constexpr int goTo = control('G');
constexpr int backspace = control('H');
constexpr int logOut = control('L'); ///< The window is closing: give back what is held, and return this.
constexpr int enter = control('M');
constexpr int next = control('N');
constexpr int previous = control('P');
constexpr int redraw = control('R');
constexpr int topMenu = control('T');
constexpr int escape = 27;
constexpr int del = 127;

constexpr int up = 0xC1;
constexpr int down = 0xC2;
constexpr int right = 0xC3;
constexpr int left = 0xC4;

// The port master's own, which no window gets while a user is logged in.
constexpr int closeWindow = control('C');
constexpr int openWindow = control('O');
constexpr int changeWindow = control('W');

/// In a key list: a label without a key.
constexpr int none = -1;
/// No key came in time.
constexpr int timeout = -2;

constexpr bool isCursor(int key)
{
    return key >= up && key <= left;
}

/// The keys that end a screen, which returns them to its caller.
constexpr bool leavesScreen(int key)
{
    return key == logOut || key == topMenu || key == escape;
}

} // namespace key

/// A row of a key list. The list ends with a row without a label, `{}`; an empty label makes a key active unseen.
struct vr_key_entry {
    int key = 0;
    Label label;
    int highlight = 1; ///< The label's character in reverse video, counted from 1; 0 for none.
};

inline constexpr vr_key_entry kNoKeys[] = {{}};

/// Where a window keeps its key lists. `all` is for searching only.
enum class KeySlot : int { master = 0, screen = 1, edit = 2, all = 3 };

} // namespace korva
