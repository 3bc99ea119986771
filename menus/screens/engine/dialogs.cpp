#include "menus/screens/engine/dialogs.h"

#include "menus/screens/engine/screen.h"
#include "menus/screens/screens.h"
#include "menus/windows/input.h"

namespace korva::menus {
namespace {

constexpr std::uint32_t kRefusalTicks = 5000;
constexpr int kPasswordColumn = 38;

int passedOnOr(int key, int otherwise)
{
    return key == key::logOut || key == key::topMenu ? key : otherwise;
}

/// The key that ends the wait is spent, unless it is one of the port master's commands.
int showRefusal(vr_wcb* window, Text refusal)
{
    vr_display_dialog_line_32(window, text(refusal));
    const int key = vr_get_key_timeout_32(window, kRefusalTicks);
    return key == key::logOut || key == key::redraw ? key : kRefresh;
}

} // namespace

int report(vr_wcb* window, std::string_view message)
{
    return passedOnOr(showMessage(window, Attribute::reverse, message), key::redraw);
}

int leaveWithMessage(vr_wcb* window, std::string_view message)
{
    return passedOnOr(report(window, message), key::escape);
}

int nothingToDisplay(vr_wcb* window, const char* title, std::string_view message)
{
    vr_display_title_32(window, title);
    return leaveWithMessage(window, message);
}

bool permitted(vr_wcb* window, Right right, int bit)
{
    return vr_access_check_32(window, false, kMenusApplication, right, bit) != 0;
}

bool demand(vr_wcb* window, Right right, int bit)
{
    return vr_access_check_32(window, true, kMenusApplication, right, bit) != 0;
}

int q935_access_denied(vr_wcb* window)
{
    const int event = showRefusal(window, Text::noAccessToOperation);
    vr_display_dialog_line_32(window, text(Text::selectPointAgainHint));
    return event;
}

int q935_check_password(vr_wcb* window, int* key, bool restoreDialogLine)
{
    vr_display_dialog_line_32(window, text(Text::enterControlPassword));
    std::string typed;
    *key = askText(window, false, kOnDialogLine, kPasswordColumn, sizeof UserRecord::confirmationPassword, typed);
    if (*key == key::enter && window->login && typed == fieldText(window->login->confirmationPassword))
        return 1;

    if (*key == key::enter)
        *key = showRefusal(window, Text::wrongControlPassword);
    else if (*key == key::escape)
        *key = kRefresh;
    if (restoreDialogLine)
        vr_display_dialog_line_32(window, text(Text::selectPointAgainHint));
    return 0;
}

int editPointNumber(vr_wcb* window, int row, int column, std::uint32_t& index, std::uint32_t count)
{
    auto number = static_cast<std::int32_t>(index + 1);
    const int key = vr_get_field_32(window, true, true, row, column, "%-10ld", &number);
    if (key == key::enter && number >= 1 && static_cast<std::uint32_t>(number) <= count)
        index = number - 1;
    return key == key::enter || key == key::escape ? kRefresh : key;
}

} // namespace korva::menus
