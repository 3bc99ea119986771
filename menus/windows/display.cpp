/*
 * Draws titles, text, menus, key lines and messages, all of which end in `writeAt`. Text in a
 * screen's own rows goes through `showAt`, which drops rows that the window does not show and
 * turns the others into terminal rows. The key lines and the dialog line are shared by both
 * windows, so their drawing functions leave them to the current one. The key lists stay in the
 * window, and each call builds the lines from them again.
 */
#include "menus/windows/display.h"

#include "menus/windows/input.h"
#include "menus/windows/line_format.h"
#include "menus/windows/terminal.h"

#include <vector>

namespace korva {

using namespace menus;

namespace {

constexpr int kTitleColumn = 26;
constexpr std::size_t kTitleWidth = 34;
constexpr std::size_t kKeyLineWidth = 78;
constexpr std::size_t kKeyLineCount = 2;
constexpr int kPressAnyKeyColumn = 27;
constexpr std::uint32_t kMessageTicks = 10000;

/// The line between two windows points at the current one.
std::string divider(bool upper)
{
    std::string line;
    while (line.size() < kScreenColumns)
        line += upper ? "/\\ " : "\\/ ";
    // The pattern is three characters long and may overshoot the width, hence the cut.
    return line.substr(0, kScreenColumns);
}

std::string highlighted(std::string label, int position)
{
    // Positions count from 1; 0, or one beyond the label, highlights nothing.
    if (position > 0 && static_cast<std::size_t>(position) <= label.size())
        label.replace(position - 1, 1, vt100::reversed(label.substr(position - 1, 1)));
    return label;
}

std::vector<std::string> keyLines(const vr_wcb* window)
{
    std::vector<std::string> lines(1);
    std::size_t length = 0;
    // The lists follow one another in slot order, and each ends at its first null label. An empty
    // label is skipped but does not end the list, so a key can be listed without being shown.
    for (const vr_key_entry* entry : window->keyLists)
        for (; entry && entry->label.get(); ++entry) {
            const std::string label = entry->label.get();
            if (label.empty())
                continue;
            // With 70 columns used, a label of 8 still fits and one of 9 starts the second line.
            // When that is full too, the remaining labels are dropped.
            if (length + label.size() > kKeyLineWidth) {
                if (lines.size() == kKeyLineCount)
                    return lines;
                lines.emplace_back();
                length = 0;
            }
            lines.back() += highlighted(label, entry->highlight) + ' ';
            // Counts the plain label and its space, as the escape sequences of a highlight take no
            // room on the terminal.
            length += label.size() + 1;
        }
    return lines;
}

} // namespace

void menus::showAt(vr_wcb* window, Attribute attribute, int row, int column, std::string_view text)
{
    if (window->shows(row))
        writeAt(window, attribute, window->terminalRow(row), column, text);
}

int vr_printf_32(vr_wcb* window, Attribute attribute, int row, int column, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const int length = vr_printf_actual(window, attribute, row, column, format, arguments);
    va_end(arguments);
    return length;
}

int vr_printf_actual(vr_wcb* window, Attribute attribute, int row, int column, const char* format,
                     std::va_list arguments)
{
    // Tested before the arguments are formatted, so nothing is read from them for a place that
    // cannot be shown.
    if (!format || *format == '\0' || row == 1 || !window->shows(row) || column < 1 || column > kScreenColumns)
        return 0;
    const std::string line = formatLine(format, arguments);
    showAt(window, attribute, row, column, line);
    return static_cast<int>(line.size());
}

void vr_display_title_32(vr_wcb* window, const char* title)
{
    // The status line has the rest of the terminal's first row.
    const bool upper = window->firstRow == 1;
    // In the upper window only the title's own columns are blanked, which spares the status line
    // beside it. Lower down the whole row belongs to the window and is erased.
    std::string field(kTitleWidth, ' ');
    if (upper)
        writeAt(window, Attribute::normal, window->firstRow, kTitleColumn, field);
    else
        writeAt(window, Attribute::normal, window->firstRow, 1, vt100::kEraseToEnd);

    const std::string_view shown = std::string_view(title).substr(0, kTitleWidth);
    // Centres the title: one of 10 characters starts at offset 12 of the field, in column 38. The
    // cut to 34 keeps the offset from going below 0.
    field.replace(kTitleWidth / 2 - shown.size() / 2, shown.size(), shown);
    writeAt(window, Attribute::reverse, window->firstRow, kTitleColumn, field);

    if (window->current && !window->fullScreen())
        writeAt(window, Attribute::normal, kDividerRow, 1, divider(upper));
}

void vr_display_active_keys_32(vr_wcb* window, KeySlot slot, const vr_key_entry* keys)
{
    // Leaves before the list is stored, so a window that is not current keeps the lists it had.
    if (!window->current)
        return;
    if (keys && (slot == KeySlot::screen || slot == KeySlot::edit))
        window->keyLists[number(slot)] = keys;

    // Both rows are emptied first, because the new lists may need only one.
    for (const int row : {kFirstKeyRow + 1, kFirstKeyRow})
        writeAt(window, Attribute::normal, row, 1, vt100::kEraseToEnd);
    int row = kFirstKeyRow;
    for (const std::string& line : keyLines(window))
        writeAt(window, Attribute::normal, row++, 1, line);
}

void vr_display_dialog_line_32(vr_wcb* window, const char* text)
{
    // Erasing first removes the tail of a longer earlier message.
    if (window->current)
        writeAt(window, Attribute::normal, kDialogRow, 1, vt100::kEraseToEnd + std::string(text));
}

void vr_display_menu_selections_32(vr_wcb* window, const vr_menu_item* items, int perColumn, int columns)
{
    for (const vr_menu_item* item = items; item < items + perColumn * columns; ++item)
        if (item->row != 0) {
            // An item in row 1 is drawn in row 2, clear of the title. A used cell needs both a
            // number and a label, as neither is tested for null.
            showAt(window, Attribute::normal, item->row + 1, item->numberColumn, item->number);
            showAt(window, Attribute::normal, item->row + 1, item->labelColumn, item->label.get());
        }
}

void vr_display_clear_screen_32(vr_wcb* window)
{
    // This erases the whole terminal. A half window that is not current must not do so, since the
    // other window would vanish too.
    if (window->current || window->fullScreen())
        writeAt(window, Attribute::normal, 0, 0, vt100::kEraseScreen);
}

void vr_display_clear_window_32(vr_wcb* window)
{
    // Offset 0 is the title: a window of 10 rows from terminal row 1 has rows 2 to 10 erased.
    for (int line = 1; line < window->rows; ++line)
        writeAt(window, Attribute::normal, window->firstRow + line, 1, vt100::kEraseLine);
}

int menus::showMessage(vr_wcb* window, Attribute attribute, std::string_view message)
{
    vr_display_clear_window_32(window);
    vr_display_dialog_line_32(window, vt100::kEraseLine);

    // The two spare columns keep the centred text at column 1 or beyond; a message one short of
    // the full width would land in column 0.
    message = message.substr(0, kScreenColumns - 2);
    const int column = (kScreenColumns - static_cast<int>(message.size())) / 2;
    showAt(window, attribute, window->middleRow() - 1, column, message);
    showAt(window, Attribute::normal, window->middleRow() + 1, kPressAnyKeyColumn, text(Text::pressAnyKey));
    return vr_get_key_timeout_32(window, kMessageTicks);
}

int vr_message_window_32(vr_wcb* window, Attribute attribute, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const int result = vr_message_window_actual(window, attribute, format, arguments);
    va_end(arguments);
    return result;
}

int vr_message_window_actual(vr_wcb* window, Attribute attribute, const char* format, std::va_list arguments)
{
    // The key is dropped: the message has wiped the screen's contents, so the caller has to draw
    // again in any case.
    showMessage(window, attribute, vcontrollerFormatted(format, arguments));
    return key::redraw;
}

void vr_printf_outofrange_msg(vr_wcb* window)
{
    // The warning blinks in reverse, and the switch to normal in mid-line leaves the prompt plain.
    const std::string line =
        std::string(text(Text::valueOutOfRange)) + vt100::kNormal + text(Text::hitAnyKey) + vt100::kEraseRest;
    // Written directly, so it appears even when the window is not current.
    writeAt(window, Attribute::reverseBlink, kDialogRow, 1, line);
    vr_get_key_timeout_32(window, kNoTimeLimit);
    writeAt(window, Attribute::normal, kDialogRow, 1, vt100::kEraseLine);
}

} // namespace korva
