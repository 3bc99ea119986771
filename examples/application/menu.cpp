// The sample's own screens in the maintenance menus. docs/menus.md walks through them.
#include "examples/application/menu.h"

#include "examples/application/bay.h"
#include "foundation/database/tables.h"
#include "menus/menus.h"

namespace sample {
namespace {

using namespace korva;

/// Users need view bit 0 of this id to see the menu, and change bit 0 to write to the log.
constexpr int kApplication = 100;
constexpr std::uint32_t kRefreshTicks = 1000;

constexpr vr_key_entry kScreenKeys[] = {{key::topMenu, "T-Top_menu"}, {key::escape, ""}, {}};

void drawFrame(vr_wcb* window, const char* title, const char* hint)
{
    vr_set_virtual_row_32(window, 1);
    vr_display_title_32(window, title);
    vr_display_active_keys_32(window, KeySlot::screen, kScreenKeys);
    vr_display_dialog_line_32(window, hint);
    vr_display_clear_window_32(window);
}

void drawStatus(vr_wcb* window)
{
    constexpr const char* kPositions[] = {"OPEN  ", "CLOSED"};
    win_userinfo user{};
    vr_get_userinfo(window, &user);
    vr_printf_32(window, Attribute::normal, 4, 25, "Logged in as %s on %s", user.userName, user.portTaskName);

    const auto inputs = tableRecords<const std::uint8_t>(win::kDigitalInputTable);
    if (inputs.size() < kDigitalInputs)
        return;
    vr_printf_32(window, Attribute::normal, 6, 25, "Breaker:       %T", (inputs[kBreaker] & win::kOn) != 0, kPositions);
    vr_printf_32(window, Attribute::normal, 7, 25, "Disconnector:  %T", (inputs[kDisconnector] & win::kOn) != 0,
                 kPositions);
}

int showStatus(vr_wcb* window, int)
{
    int key = key::redraw;
    for (; !key::leavesScreen(key); key = vr_get_key_timeout_32(window, kRefreshTicks)) {
        if (key == key::redraw)
            drawFrame(window, "Feeder Bay", " Press ESC to return.");
        drawStatus(window);
    }
    return key;
}

int writeToLog(vr_wcb* window, int)
{
    if (!vr_access_check_32(window, true, kApplication, Right::change, 0))
        return key::escape;
    drawFrame(window, "Note for the Log", " Type a note and press Enter, or press ESC to cancel.");
    vr_printf_32(window, Attribute::normal, 5, 15, "Note:");

    char note[41] = "";
    const int key = vr_get_field_32(window, true, true, 5, 22, "%-40s", note);
    if (key != key::enter || note[0] == '\0')
        return key::leavesScreen(key) ? key : key::escape;
    velmoris_logger("%s", note);
    return vr_message_window_32(window, Attribute::reverse, " The note is in the error log. ");
}

constexpr vr_menu_item kItems[] = {{7, 28, "1.", 33, "SHOW STATUS"}, {10, 28, "2.", 33, "WRITE TO THE LOG"}};
constexpr vr_menu_action kActions[] = {{showStatus}, {writeToLog}};
constexpr vr_menu_control_block kMenu = {std::size(kItems), 1, "Sample Application", kItems, kActions};

void runMenu(const StartArguments& arguments)
{
    do_application_menu(subordinateWindow(arguments), &kMenu);
}

/// It takes its name from the window in which it runs.
const proc_desc kMenuProcess{.priority = 200, .supervisorStack = 0x400, .userStack = 0x1000, .entry = runMenu};

void registerMenu(const StartArguments&)
{
    velmoris_menu_add_32("Sample application", kApplication, &kMenuProcess, 0);
}

} // namespace

// A process of its own, since the registration waits until the menus run.
const proc_desc kMenuRegistration{
    .name = "SMPM", .priority = 100, .supervisorStack = 0x400, .userStack = 0x1000, .entry = registerMenu};

} // namespace sample
