/// The three built-in menus.
#include "menus/screens/main_menu.h"

#include "foundation/database/tables.h"
#include "menus/screens/screens.h"
#include "menus/windows/access.h"
#include "menus/windows/menu_tree.h"
#include "menus/windows/subordinate.h"
#include "win/api/points.h"

namespace korva::menus {
namespace {

constexpr int kShellRight = 4;

/// The list of one type, and from it the editor, until the user leaves the list.
template <DisplayType kType>
int data_menu_function(vr_wcb* window, int)
{
    vr_set_virtual_row_32(window, 1);
    vr_point_cursor cursor;
    for (;;) {
        int key = kType == DisplayType::genericData ? q935_display_generic_data(window, &cursor)
                                                    : vr_display_data(window, &cursor, kType);
        if (key != kDetailWanted && key != kForceWanted)
            return key;
        while (key == kDetailWanted || key == kForceWanted) {
            cursor.mode = key == kDetailWanted ? EditorMode::detail : EditorMode::force;
            key = q935_system_basic_force(window, &cursor);
        }
        if (key != key::escape)
            return key == key::logOut ? key : key::topMenu;
    }
}

template <int (*kScreen)(vr_wcb*)>
int screen(vr_wcb* window, int)
{
    return kScreen(window);
}

template <int (*kScreen)(vr_wcb*)>
int secondCcuScreen(vr_wcb* window, int)
{
    if (int key = key::escape; !q935_check_password(window, &key, false))
        return key == key::logOut ? key : key::escape;

    const auto system = tableRecords<const win_system_record>(win::kSystemTable);
    if (system.empty() || system[0].secondCcu != win::CcuState::notAvailable)
        return kScreen(window);
    showMessage(window, Attribute::reverse, text(Text::secondCcuUnavailable));
    return key::escape;
}

/// The master has the menu redrawn when the shell has ended.
int shell(vr_wcb* window, int)
{
    if (!vr_access_check_32(window, true, kMenusApplication, Right::view, kShellRight))
        return key::escape;
    vr_send_master_request_32(window, window->network ? MasterRequest::networkShell : MasterRequest::serialShell);
    return 0;
}

template <std::size_t kCount>
constexpr vr_menu_control_block menuOf(Text title, const vr_menu_item (&items)[kCount],
                                       const vr_menu_action (&actions)[kCount])
{
    return {kCount, 1, title, items, actions};
}

constexpr vr_menu_item data_menu[] = {
    {4, 28, "1.", 33, Text::itemDigitalInputs},   {5, 28, "2.", 33, Text::itemDigitalOutputs},
    {7, 28, "3.", 33, Text::itemAnalogInputs},    {8, 28, "4.", 33, Text::itemAnalogOutputs},
    {10, 28, "5.", 33, Text::itemCounters},       {12, 28, "6.", 33, Text::itemSoeBuffer},
    {13, 28, "7.", 33, Text::itemCosBuffer},      {15, 28, "8.", 33, Text::itemSystemStatus},
    {17, 28, "9.", 33, Text::itemComplexObjects}, {18, 28, "A.", 33, Text::genericDataTitle},
};
constexpr vr_menu_action data_menu_info[] = {
    {data_menu_function<DisplayType::digitalInputs>},  {data_menu_function<DisplayType::digitalOutputs>},
    {data_menu_function<DisplayType::analogInputs>},   {data_menu_function<DisplayType::analogOutputs>},
    {data_menu_function<DisplayType::counters>},       {data_menu_function<DisplayType::soeBuffer>},
    {data_menu_function<DisplayType::cosBuffer>},      {data_menu_function<DisplayType::systemStatus>},
    {data_menu_function<DisplayType::complexObjects>}, {data_menu_function<DisplayType::genericData>},
};
constexpr auto data_menu_control_block = menuOf(Text::dataMenuTitle, data_menu, data_menu_info);

constexpr vr_menu_item system_menu[] = {
    {4, 25, "1.", 33, Text::itemDateAndTime}, {6, 25, "2.", 33, Text::itemDeviceStatus},
    {8, 25, "3.", 33, Text::itemShell},       {10, 25, "4.", 33, Text::itemErrorLog},
    {12, 25, "5.", 33, Text::itemUserLog},    {14, 25, "6.", 33, Text::itemDatabaseSync},
    {16, 25, "7.", 33, Text::itemSwitchOver}, {18, 25, "8.", 33, Text::itemCommStatus},
};
constexpr vr_menu_action system_menu_info[] = {
    {screen<q935_system_date_time>},
    {data_menu_function<DisplayType::devices>},
    {shell},
    {data_menu_function<DisplayType::logger>},
    {data_menu_function<DisplayType::userLog>},
    {secondCcuScreen<vr_database_sync>},
    {secondCcuScreen<vr_switch_over>},
    {screen<vr_comm_status_display>},
};
constexpr auto system_menu_control_block = menuOf(Text::systemMenuTitle, system_menu, system_menu_info);

constexpr vr_menu_item main_menu[] = {
    {7, 28, "1.", 33, Text::itemSystemData},
    {10, 28, "2.", 33, Text::itemSystemFunctions},
    {13, 28, "3.", 33, Text::itemApplications},
};
constexpr vr_menu_action main_menu_info[] = {
    {.subMenu = &data_menu_control_block},
    {.subMenu = &system_menu_control_block},
    {screen<q935_application_menu>},
};
constexpr auto main_menu_control_block = menuOf(Text::mainMenuTitle, main_menu, main_menu_info);

} // namespace

void q935_main_menu(const StartArguments& arguments)
{
    auto* window = fromAddress<vr_wcb>(arguments[0]);
    vr_do_menu(window, &main_menu_control_block, 0, true);
    vr_send_master_request_32(window, MasterRequest::logOut);
}

} // namespace korva::menus
