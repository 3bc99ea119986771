#pragma once

#include "foundation/support/guards.h"
#include "menus/windows/window.h"
#include "win/win.h"

namespace korva::menus {

/// A screen's WIN handle, which carries the window's user. It is closed also when the window's process is deleted.
/// The controls that the window still waits for are this handle's: their answers are read, and their data freed, after
/// the screen has gone.
class WinClient : Pinned {
public:
    explicit WinClient(vr_wcb* window);
    ~WinClient();

    /// That of `win_open`.
    [[nodiscard]] win_result status() const { return status_; }
    explicit operator bool() const { return status_ == win::kOk; }
    [[nodiscard]] win_handle* handle() const { return slot_ ? *slot_ : nullptr; }

private:
    vr_wcb* window_;
    win_handle** slot_ = nullptr;
    win_result status_ = win::kNoExchange;
};

/// For the port master, once the window's process is gone.
void closeWinClients(vr_wcb& window);

} // namespace korva::menus
