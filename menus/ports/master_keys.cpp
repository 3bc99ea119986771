#include "menus/ports/master_keys.h"

#include "foundation/support/guards.h"
#include "menus/ports/master.h"
#include "menus/ports/window_control.h"

namespace korva::menus {
namespace {

constexpr int kRefusalColumn = 13;
constexpr std::uint32_t kRefusalTicks = 5000;

/// A window's place, for the master to write in while the window's own process keeps quiet.
class Overlay : Pinned {
public:
    explicit Overlay(Window& window) : window_(window), view_(window)
    {
        view_.interPartition = false;
        window.held = true;
        vr_display_clear_window_32(&view_);
    }
    ~Overlay() { window_.held = false; }

    void show(Attribute attribute, int rowsBelowMiddle, int column, std::string_view text)
    {
        showAt(&view_, attribute, view_.middleRow() + rowsBelowMiddle, column, text);
    }
    void clearDialogLine() { vr_display_dialog_line_32(&view_, ""); }

private:
    Window& window_;
    vr_wcb view_;
};

struct Question {
    Text message;
    int count;
    int messageColumn;
    Text hint;
    int hintColumn;
    bool canGoOn; ///< Otherwise any key cancels.
};

Question awaitedAcks(const Window& window)
{
    return {Text::awaitingAcks, window.acksOutstanding, 25, Text::pressAnyKey, 27, false};
}

Question forcedPoints(const Window& window)
{
    return {Text::pointsStillForced, *window.tables.forcedPoints, 20, Text::cancelOrLogOut, 21, true};
}

/// Whoever walks away from the question, or loses the line, is logged out all the same.
KeyOutcome logout_check(vr_master_ctx& port, Window& window, const Question& question)
{
    Overlay overlay(window);
    overlay.show(Attribute::normal, 0, question.messageColumn, formatText(question.message, question.count));
    overlay.show(Attribute::normal, 1, question.hintColumn, text(question.hint));

    while (!port.timer.expired && callerPresent(port)) {
        const int key = port.input.readKey();
        if (key == kLineGone || (key == key::enter && question.canGoOn))
            break;
        if (key == key::escape || (key >= 0 && !question.canGoOn)) {
            q935_send_command(window, Command::redraw, key::redraw);
            return KeyOutcome::handled;
        }
        if (key == kReadError)
            port.input.configure();
    }
    // It must not draw over the farewell.
    window.closing = true;
    return KeyOutcome::sessionEnds;
}

KeyOutcome logOut(vr_master_ctx& port, Window& current)
{
    for (Window& window : port.windows)
        if (window.acksOutstanding > 0)
            return logout_check(port, window, awaitedAcks(window));
    if (*current.tables.forcedPoints > 0)
        return logout_check(port, current, forcedPoints(current));
    return KeyOutcome::sessionEnds;
}

KeyOutcome close(vr_master_ctx& port, Window& window, Command command)
{
    if (window.acksOutstanding > 0)
        return logout_check(port, window, awaitedAcks(window));
    close_window(port, window, command);
    return KeyOutcome::handled;
}

void refuseAcrossPartitions(vr_master_ctx& port, Window& window)
{
    Overlay overlay(window);
    overlay.clearDialogLine();
    overlay.show(Attribute::reverse, 0, kRefusalColumn, text(Text::notAcrossPartitions));
    pause_p(kRefusalTicks);
    redrawWindows(port);
}

KeyOutcome arrangeWindows(vr_master_ctx& port, Window& current, int key)
{
    Window& other = otherWindow(port, current);
    if (current.interPartition) {
        refuseAcrossPartitions(port, current);
    } else if (!other.runs()) {
        if (key == key::openWindow)
            q935_start_menu(port);
    } else if (key == key::changeWindow) {
        std::swap(current.current, other.current);
        q935_send_command(other, Command::changeWindow, key::redraw);
    } else {
        return key == key::closeWindow ? close(port, current, Command::close) : close(port, other, Command::closeOther);
    }
    return KeyOutcome::handled;
}

} // namespace

KeyOutcome handleMasterKey(vr_master_ctx& port, int key)
{
    Window* current = currentWindow(port);
    if (!current)
        return KeyOutcome::sessionEnds;

    switch (key) {
    case key::logOut:
        return logOut(port, *current);
    case key::redraw:
        redrawWindows(port);
        return KeyOutcome::handled;
    case key::closeWindow:
    case key::openWindow:
    case key::changeWindow:
        return arrangeWindows(port, *current, key);
    default:
        return KeyOutcome::forWindow;
    }
}

} // namespace korva::menus
