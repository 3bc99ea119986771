/// Keys, menu selections and fields.
#pragma once

#include "menus/windows/display.h"

#include <cstdarg>
#include <cstdint>
#include <string>

namespace korva {

/// The time-out is in ticks, or `kNoTimeLimit`; after it the result is `key::timeout`.
int vr_get_key_timeout_32(vr_wcb* window, std::uint32_t timeout);
/// Waits for what the port master, or the process that had the window before, has to say. Asks for no key.
int vr_get_response_32(vr_wcb* window);
/// Makes a value the next that is read. An application leaves its last key this way before its process ends.
p2vStatus vr_jam_response_32(vr_wcb* window, int value);
/// 1 when the key is in the list, else 0.
int vr_search_active_keys_32(vr_wcb* window, KeySlot slot, int key);

/// Lets the user move through a menu that is on the screen, starting at `*selection`, which counts from 1. Returns
/// `key::enter` for a choice, or else the active key that ended it; `key::redraw` when there is no item.
int vr_get_menu_selection_32(vr_wcb* window, const vr_menu_item* items, int perColumn, int columns, int* selection);

enum class ScanDirection : int { forward = 0, backward = 1 };
enum class ScanMode : int {
    alongRow = 0,
    withinColumn = 1,
    wholeTable = 2, ///< Along the row, and then along the next.
};
/// The index of the first item from `start` on that is not empty, or -1.
int vr_menu_item_scan(const vr_menu_item* items, int perColumn, int columns, int start, int count,
                      ScanDirection direction, ScanMode mode);

/// As the row of a field.
constexpr int kOnDialogLine = -1;
// The results of a field, beside keys.
constexpr int kFieldOutsideWindow = -2;
constexpr int kBadField = -3;

/// Edits one value, which changes only on Enter, and returns the key that ended the editing; `key::escape` also for a
/// number that is missing or out of range. Without `echo` the field shows asterisks.
///
/// The format is one conversion, whose width is the field's, at most 129. `value` is a 32-bit integer for d, i, u, o, x
/// and X (without l, the decimal ones have the range of 16 bits); a double for f and lg; a float for hf and g; for s
/// `width` characters, without a terminator when they are all used; for T the 32-bit index into the table that follows,
/// which has up to 19 texts and a null.
int vr_get_field_32(vr_wcb* window, bool echo, bool highlight, int row, int column, const char* format, void* value,
                    ...);
int vr_get_field_actual(vr_wcb* window, bool echo, bool highlight, int row, int column, const char* format, void* value,
                        std::va_list arguments);

// The results of the two decimal parsers, beside 0.
constexpr int kNumberOutOfRange = 1;
constexpr int kNoDigits = 2;

/// A decimal number for a conversion letter (u: unsigned), of 32 bits or of 16.
int vr_atoall(const char* text, std::int32_t* value, bool isLong, char letter);
int vr_str2ul(std::uint32_t* value, const char* text, std::uint32_t maximum);
std::uint32_t atoh(const char* text);
std::uint32_t atoo(const char* text);

namespace menus {

/// A left-justified text field that starts empty.
int askText(vr_wcb* window, bool echo, int row, int column, int width, std::string& answer);
/// Waits, but not once the window is closing. Use it in place of `pause_p`, and leave loops when it gives false.
bool pauseWindow(const vr_wcb* window, std::uint32_t ticks);

} // namespace menus
} // namespace korva
