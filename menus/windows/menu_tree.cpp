#include "menus/windows/menu_tree.h"

#include "menus/windows/input.h"

namespace korva {
namespace {

constexpr int kLastMenuRow = 20;
constexpr int kFirstRowInHalfWindow = 5;

void draw(vr_wcb* window, const vr_menu_control_block& menu)
{
    vr_display_title_32(window, menu.title.get());
    vr_display_dialog_line_32(window, menus::text(Text::selectItemHint));
    vr_display_active_keys_32(window, KeySlot::screen, st_menu_key_list);
    vr_move_window_32(window, 0, window->fullScreen() ? 1 : kFirstRowInHalfWindow, kLastMenuRow);
    vr_display_clear_window_32(window);
    vr_display_menu_selections_32(window, menu.items, menu.perColumn, menu.columns);
}

int perform(vr_wcb* window, const vr_menu_action& action, int item, int depth, bool top)
{
    const int key = action.function  ? action.function(window, item)
                    : action.subMenu ? vr_do_menu(window, action.subMenu, depth + 1, top)
                                     : key::redraw;
    return key == key::escape ? key::redraw : key;
}

bool hasItems(const vr_menu_control_block& menu)
{
    return vr_menu_item_scan(menu.items, menu.perColumn, menu.columns, 0, menu.perColumn * menu.columns,
                             ScanDirection::forward, ScanMode::wholeTable) >= 0;
}

} // namespace

int vr_do_menu(vr_wcb* window, const vr_menu_control_block* menu, int depth, bool top)
{
    int key = depth == 0 ? vr_get_response_32(window) : key::redraw;
    // Its selection would ask for a redraw for ever, without reading a key.
    if (!hasItems(*menu))
        return key::escape;

    for (int selection = 1;;) {
        if (key == key::logOut || (key::leavesScreen(key) && (depth > 0 || !top)))
            return key;
        if (key == key::enter) {
            key = perform(window, menu->actions[selection - 1], selection, depth, top);
            continue;
        }
        if (key == key::redraw || key::leavesScreen(key))
            draw(window, *menu);
        key = vr_get_menu_selection_32(window, menu->items, menu->perColumn, menu->columns, &selection);
    }
}

int do_application_menu(vr_wcb* window, const vr_menu_control_block* menu)
{
    const int key = vr_do_menu(window, menu, 0, false);
    vr_jam_response_32(window, key);
    delete_p(Pid::none);
    return key;
}

} // namespace korva
