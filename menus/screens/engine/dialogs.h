/// The messages, refusals and questions that the screens share.
#pragma once

#include "menus/windows/access.h"
#include "menus/windows/display.h"
#include "menus/windows/win_client.h"

#include <cstdint>
#include <string_view>

namespace korva::menus {

/// A message window in a screen that stays. The event is a redraw, unless the user logs out or goes to the top menu.
int report(vr_wcb* window, std::string_view message);
/// A message window that ends a screen, and the screen's result.
int leaveWithMessage(vr_wcb* window, std::string_view message);
/// The same under a title, for a screen that has nothing to show.
int nothingToDisplay(vr_wcb* window, const char* title, std::string_view message);

/// Whether the user has that bit of the menus' rights. `demand` shows the refusal, `permitted` shows nothing.
bool permitted(vr_wcb* window, Right right, int bit);
bool demand(vr_wcb* window, Right right, int bit);
/// Refuses a key on the dialog line, and returns the next event.
int q935_access_denied(vr_wcb* window);

/// Edits the number of a point, starting with that of `index`. On Enter with one of the `count` numbers, `index`
/// changes. Returns the next event.
int editPointNumber(vr_wcb* window, int row, int column, std::uint32_t& index, std::uint32_t count);

/// Runs `screen(handle)` with a WIN handle, or says that there is none. Returns the screen's result.
template <typename Function>
int withWin(vr_wcb* window, Function screen)
{
    vr_display_dialog_line_32(window, text(Text::connectingToWin));
    const WinClient client(window);
    return client ? screen(client.handle())
                  : leaveWithMessage(window, formatText(Text::winOpenFailed, client.status()));
}

} // namespace korva::menus
