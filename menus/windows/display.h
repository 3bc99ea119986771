/// Drawing in a window. Every call returns when the port's output filter has written its text.
///
/// A screen numbers its rows as it likes, and the window's virtual row says which of them are seen.
#pragma once

#include "menus/windows/window.h"

#include <cstdarg>
#include <cstdint>
#include <string_view>

namespace korva {

enum class Attribute : std::uint8_t { normal = 0, reverse = 1, bold = 2, blink = 5, reverseBlink = 6 };

/// A menu is a table of these, column after column. Its rows lie one lower than those of `vr_printf_32`.
struct vr_menu_item {
    int row; ///< 0 for an empty cell.
    int numberColumn;
    const char* number; ///< "1." to "9.", "A." and so on; its first character chooses the item.
    int labelColumn;
    Label label;
};

/// Returns the number of characters, at most 131; 0 when the place is not in the window, or the row is 1.
///
/// The conversions are d, i, u, o, x, X, c, s, b (binary, in groups of four) and T (an index and a table of texts).
/// Numbers have 32 bits, and one too wide for its field shows as asterisks. For s the width is the most that is taken,
/// and the precision the size of the field. A backslash starts an octal or, with x, a hexadecimal character code.
int vr_printf_32(vr_wcb* window, Attribute attribute, int row, int column, const char* format, ...);
int vr_printf_actual(vr_wcb* window, Attribute attribute, int row, int column, const char* format,
                     std::va_list arguments);

void vr_display_title_32(vr_wcb* window, const char* title);
/// Stores a list in the screen's or the edit slot (null: keep what is there; `kNoKeys`: empty it) and shows all lists.
/// This and the dialog line are for the current window only. The list must outlive its stay in the slot.
void vr_display_active_keys_32(vr_wcb* window, KeySlot slot, const vr_key_entry* keys);
void vr_display_dialog_line_32(vr_wcb* window, const char* text);
void vr_display_menu_selections_32(vr_wcb* window, const vr_menu_item* items, int perColumn, int columns);
void vr_display_clear_screen_32(vr_wcb* window);
/// All but the title.
void vr_display_clear_window_32(vr_wcb* window);
/// 132 columns, or 80.
p2vStatus vr_display_set_columns(vr_wcb* window, bool wide);
/// While it is on, only `vr_raw_write_32` reaches the terminal.
p2vStatus vr_raw_mode(vr_wcb* window, bool on);

/// Clears the window, shows a message (a standard format) for ten seconds or until a key, and returns `key::redraw`.
int vr_message_window_32(vr_wcb* window, Attribute attribute, const char* format, ...);
int vr_message_window_actual(vr_wcb* window, Attribute attribute, const char* format, std::va_list arguments);
/// Says so on the dialog line, and waits for a key.
void vr_printf_outofrange_msg(vr_wcb* window);

// Scrolling. None of these draws.

/// Ignores a row below 1.
void vr_set_virtual_row_32(vr_wcb* window, int row);
/// Brings a menu's row into the window. 1 when the virtual row changed.
int vr_reset_virtual_row_32(vr_wcb* window, int row, int lastRow);
/// Scrolls by `step`, or with a step of 0 to `row`, but not beyond `lastRow`. 1 when the virtual row changed.
int vr_move_window_32(vr_wcb* window, int step, int row, int lastRow);
/// 1 when a cursor that goes to `base + step`, or with a step of 0 to `row`, needs the window moved.
int vr_move_cursor_32(vr_wcb* window, int step, int row, int base, int lastRow);
/// Each output may be null.
void vr_get_window_parameters_32(vr_wcb* window, int* rows, int* firstRow, int* virtualRow);

/// Binary digits in groups of four, with `zeroFill` at least `digits` of them. Returns the length.
int q935_ulbtoa(std::uint32_t value, char* text, int digits, bool zeroFill);
/// Pads or cuts a text to `width` in a buffer of `width + 1`. Returns the length it had.
int q935_pad_value(char* text, int width, bool right);

namespace menus {

/// Writes a text as it is, at a place of the terminal; with row and column 0, at the cursor.
void writeAt(vr_wcb* window, Attribute attribute, int terminalRow, int column, std::string_view text);
/// The same at a row of the screen's own numbering, if the window shows it.
void showAt(vr_wcb* window, Attribute attribute, int row, int column, std::string_view text);
/// A message window for a finished text. Returns the key that ended it, or `key::timeout`.
int showMessage(vr_wcb* window, Attribute attribute, std::string_view message);

} // namespace menus
} // namespace korva
