#include "menus/windows/plain_forms.h"

#include "foundation/support/guards.h"

namespace korva {
namespace {

template <typename Call, typename... Arguments>
auto plain(Call call, vr_wcb* window, Arguments... arguments)
{
    window->virtualRow = window->plainVirtualRow;
    const Finally copyBack([window] { window->plainVirtualRow = window->virtualRow; });
    return call(window, arguments...);
}

} // namespace

int vr_printf(vr_wcb* window, Attribute attribute, int row, int column, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const int result = plain(vr_printf_actual, window, attribute, row, column, format, arguments);
    va_end(arguments);
    return result;
}

int message_window(vr_wcb* window, Attribute attribute, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const int result = plain(vr_message_window_actual, window, attribute, format, arguments);
    va_end(arguments);
    return result;
}

int vr_get_field(vr_wcb* window, bool echo, bool highlight, int row, int column, const char* format, void* value, ...)
{
    std::va_list arguments;
    va_start(arguments, value);
    const int result = plain(vr_get_field_actual, window, echo, highlight, row, column, format, value, arguments);
    va_end(arguments);
    return result;
}

void vr_display_title(vr_wcb* window, const char* title)
{
    plain(vr_display_title_32, window, title);
}

void vr_display_active_keys(vr_wcb* window, KeySlot slot, const vr_key_entry* keys)
{
    plain(vr_display_active_keys_32, window, slot, keys);
}

void vr_display_dialog_line(vr_wcb* window, const char* text)
{
    plain(vr_display_dialog_line_32, window, text);
}

void vr_display_menu_selections(vr_wcb* window, const vr_menu_item* items, int perColumn, int columns)
{
    plain(vr_display_menu_selections_32, window, items, perColumn, columns);
}

void vr_display_clear_screen(vr_wcb* window)
{
    plain(vr_display_clear_screen_32, window);
}

void vr_display_clear_window(vr_wcb* window)
{
    plain(vr_display_clear_window_32, window);
}

void vr_set_virtual_row(vr_wcb* window, int row)
{
    plain(vr_set_virtual_row_32, window, row);
}

int vr_reset_virtual_row(vr_wcb* window, int row, int lastRow)
{
    return plain(vr_reset_virtual_row_32, window, row, lastRow);
}

int vr_move_window(vr_wcb* window, int step, int row, int lastRow)
{
    return plain(vr_move_window_32, window, step, row, lastRow);
}

int vr_move_cursor(vr_wcb* window, int step, int row, int base, int lastRow)
{
    return plain(vr_move_cursor_32, window, step, row, base, lastRow);
}

void vr_get_window_parameters(vr_wcb* window, int* rows, int* firstRow, int* virtualRow)
{
    plain(vr_get_window_parameters_32, window, rows, firstRow, virtualRow);
}

int vr_get_key_timeout(vr_wcb* window, std::uint32_t timeout)
{
    return plain(vr_get_key_timeout_32, window, timeout);
}

int vr_get_response(vr_wcb* window)
{
    return plain(vr_get_response_32, window);
}

p2vStatus vr_jam_response(vr_wcb* window, int value)
{
    return plain(vr_jam_response_32, window, value);
}

int vr_search_active_keys(vr_wcb* window, KeySlot slot, int key)
{
    return plain(vr_search_active_keys_32, window, slot, key);
}

int vr_get_menu_selection(vr_wcb* window, const vr_menu_item* items, int perColumn, int columns, int* selection)
{
    return plain(vr_get_menu_selection_32, window, items, perColumn, columns, selection);
}

p2vStatus vr_raw_open(vr_wcb* window, int lineState)
{
    return plain(vr_raw_open_32, window, lineState);
}

p2vStatus vr_raw_close(vr_wcb* window)
{
    return plain(vr_raw_close_32, window);
}

int vr_raw_read(vr_wcb* window, void* buffer, int count, int unused)
{
    return plain(vr_raw_read_32, window, buffer, count, unused);
}

int vr_raw_write(vr_wcb* window, const void* data, int count)
{
    return plain(vr_raw_write_32, window, data, count);
}

int vr_raw_cntrl(vr_wcb* window, int command, const void* argument, void* result)
{
    return plain(vr_raw_cntrl_32, window, command, argument, result);
}

int vr_access_check(vr_wcb* window, bool showRefusal, int application, Right right, int bit)
{
    return plain(vr_access_check_32, window, showRefusal, application, right, bit);
}

p2vStatus vr_send_master_request(vr_wcb* window, MasterRequest type, std::uint32_t value)
{
    return plain(vr_send_master_request_32, window, type, value);
}

} // namespace korva
