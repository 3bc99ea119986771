#include "menus/screens/engine/screen.h"

#include "foundation/support/text.h"
#include "menus/screens/engine/dialogs.h"
#include "menus/windows/input.h"

namespace korva::menus {
namespace {

constexpr std::uint32_t kRefreshTicks = 1000;

} // namespace

int withLetters(int key, std::string_view letters)
{
    const char letter = key >= 'A' && key <= 'z' ? upperCase(static_cast<char>(key)) : '\0';
    return letters.find(letter) != std::string_view::npos ? key::control(letter) : key;
}

int Screen::run()
{
    if (shadow_.status() != p2vStatus::ok)
        return reportNoShadow();

    for (int event = opening(); !result_;) {
        if (event == key::redraw) {
            redraw();
            event = kRefresh;
        } else if (event == kRefresh) {
            refresh();
            event = vr_get_key_timeout_32(window_, kRefreshTicks);
        } else {
            event = react(event);
        }
    }
    return *result_;
}

int Screen::react(int key)
{
    return key::leavesScreen(key) ? leave(key) : kRefresh;
}

int Screen::reportNoShadow()
{
    return leaveWithMessage(window_, formatText(Text::noShadowMemory, shadow_.status()));
}

int Screen::leave(int result)
{
    result_ = result;
    return kRefresh;
}

void Screen::drawFrame(const char* title, const char* hint, const vr_key_entry* keys)
{
    vr_display_title_32(window_, title);
    vr_display_dialog_line_32(window_, hint);
    vr_display_active_keys_32(window_, KeySlot::screen, keys);
    shadow_.clearWindow();
}

} // namespace korva::menus
