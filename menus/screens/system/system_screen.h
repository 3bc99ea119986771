#pragma once

#include "menus/screens/engine/screen.h"

namespace korva::menus {

/// A screen of a few lines, which lie between rows 9 and 15 so that half a window can show them all.
class SystemScreen : public Screen {
protected:
    SystemScreen(vr_wcb* window, Text title, const vr_key_entry* keys) : Screen(window), title_(title), keys_(keys) {}

    void redraw() override
    {
        constexpr int kTopOfHalfWindow = 7;
        vr_set_virtual_row_32(window_, window_->fullScreen() ? 1 : kTopOfHalfWindow);
        drawFrame(text(title_), "", keys_);
    }

private:
    Text title_;
    const vr_key_entry* keys_;
};

} // namespace korva::menus
