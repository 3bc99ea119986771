/// The loop that every screen runs: draw the frame when asked to, draw the values, wait a second for a key.
#pragma once

#include "menus/screens/engine/shadow.h"

#include <optional>
#include <string_view>

namespace korva::menus {

/// What happens next on a screen is an event: a key to act on, `key::redraw`, or this.
constexpr int kRefresh = key::timeout;

/// Makes those of the letters that are listed, in either case, stand for their control keys.
int withLetters(int key, std::string_view letters);

class Screen : Pinned {
public:
    /// Returns what the screen was left with.
    int run();

protected:
    explicit Screen(vr_wcb* window, int columns = kScreenColumns) : window_(window), shadow_(window, columns) {}
    virtual ~Screen() = default;

    /// The first event.
    virtual int opening() { return key::redraw; }
    /// Draws what stays as it is.
    virtual void redraw() = 0;
    /// Draws what may change, through the shadow.
    virtual void refresh() = 0;
    /// Returns the next event. This one acts on the keys that leave any screen.
    virtual int react(int key);
    /// Tells the user that there is no memory for the shadow, and gives the screen's result.
    virtual int reportNoShadow();

    /// Ends the screen once `react` returns.
    int leave(int result);
    /// The title, the dialog line and the key lines, around an empty window.
    void drawFrame(const char* title, const char* hint, const vr_key_entry* keys);

    vr_wcb* window_;
    Shadow shadow_;

private:
    std::optional<int> result_;
};

} // namespace korva::menus
