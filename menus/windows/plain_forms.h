/// The window library for applications of the older interface. Each call is its "_32" form, with the scroll position
/// kept in the window's `plainVirtualRow`.
#pragma once

#include "menus/windows/access.h"
#include "menus/windows/input.h"
#include "menus/windows/raw_port.h"
#include "menus/windows/subordinate.h"

namespace korva {

int vr_printf(vr_wcb* window, Attribute attribute, int row, int column, const char* format, ...);
int message_window(vr_wcb* window, Attribute attribute, const char* format, ...);
int vr_get_field(vr_wcb* window, bool echo, bool highlight, int row, int column, const char* format, void* value, ...);
void vr_display_title(vr_wcb* window, const char* title);
void vr_display_active_keys(vr_wcb* window, KeySlot slot, const vr_key_entry* keys);
void vr_display_dialog_line(vr_wcb* window, const char* text);
void vr_display_menu_selections(vr_wcb* window, const vr_menu_item* items, int perColumn, int columns);
void vr_display_clear_screen(vr_wcb* window);
void vr_display_clear_window(vr_wcb* window);
void vr_set_virtual_row(vr_wcb* window, int row);
int vr_reset_virtual_row(vr_wcb* window, int row, int lastRow);
int vr_move_window(vr_wcb* window, int step, int row, int lastRow);
int vr_move_cursor(vr_wcb* window, int step, int row, int base, int lastRow);
void vr_get_window_parameters(vr_wcb* window, int* rows, int* firstRow, int* virtualRow);
int vr_get_key_timeout(vr_wcb* window, std::uint32_t timeout);
int vr_get_response(vr_wcb* window);
p2vStatus vr_jam_response(vr_wcb* window, int value);
int vr_search_active_keys(vr_wcb* window, KeySlot slot, int key);
int vr_get_menu_selection(vr_wcb* window, const vr_menu_item* items, int perColumn, int columns, int* selection);
p2vStatus vr_raw_open(vr_wcb* window, int lineState);
p2vStatus vr_raw_close(vr_wcb* window);
int vr_raw_read(vr_wcb* window, void* buffer, int count, int unused);
int vr_raw_write(vr_wcb* window, const void* data, int count);
int vr_raw_cntrl(vr_wcb* window, int command, const void* argument, void* result);
int vr_access_check(vr_wcb* window, bool showRefusal, int application, Right right, int bit);
p2vStatus vr_send_master_request(vr_wcb* window, MasterRequest type, std::uint32_t value);

} // namespace korva
