/*
 * Decides what a window's user may do by testing one bit in a mask of the user's record. The
 * window version adds an optional refusal message to the plain check, and the user's name and port
 * can be fetched for commands.
 */
#include "menus/windows/access.h"

#include "menus/windows/input.h"
#include "menus/windows/terminal.h"

#include <algorithm>

namespace korva {
namespace {

constexpr int kEveryApplication = -1;
constexpr int kBitsInMask = 32;
constexpr std::uint32_t kRefusalTicks = 5000;

} // namespace

int vr_access_check_lr(const UserRecord* login, int application, Right right, int bit)
{
    if (!login)
        return 0;
    // This grants any bit under either right, even one out of range, but it counts only in the
    // first row.
    if (login->permissions[0].application == kEveryApplication)
        return 1;
    const auto permission = std::ranges::find_if(
        login->permissions, [application](const Permission& row) { return row.application == application; });
    // The first row for the application decides. A shift by 32 or more would be undefined, so such
    // bits are refused.
    if (permission == login->permissions.end() || bit < 0 || bit >= kBitsInMask)
        return 0;
    const std::uint32_t mask = right == Right::change ? permission->changeMask : permission->viewMask;
    return static_cast<int>(mask >> bit & 1);
}

int vr_access_check_32(vr_wcb* window, bool showRefusal, int application, Right right, int bit)
{
    const int granted = vr_access_check_lr(window->login, application, right, bit);
    if (!granted && showRefusal) {
        vr_display_dialog_line_32(window, menus::vt100::reversed(menus::text(Text::privilegeExceeded)).c_str());
        // The pause also happens in a window that is not current, although the dialog line stays
        // unwritten there.
        menus::pauseWindow(window, kRefusalTicks);
    }
    return granted;
}

int vr_get_userinfo(const vr_wcb* window, win_userinfo* user)
{
    // On failure the caller's structure is left untouched.
    if (!window || !user || !window->login)
        return -1;
    *user = loggedUserInfo(std::string(fieldText(window->login->name)).c_str(), window->portName);
    return 0;
}

} // namespace korva
