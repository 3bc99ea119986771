/// A window without a port, for the window library and the screens that stand on it.
#pragma once

#include "menus/menus.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace korva::test {

/// Full-screen and current. It has no master: its keys are queued beforehand, and after them it is closed.
class TestWindow : public vr_wcb {
public:
    TestWindow();

    /// Bytes, with the cursor keys as in `kUp`.
    void type(std::string_view keys);
    /// Runs the body as the window's process.
    void run(const std::function<void()>& body);

    /// What was written in a row of the terminal, without the blanks at its end. Erasing is not shown.
    [[nodiscard]] std::string row(int number) const;
    /// All texts, one behind the other.
    std::string written;

private:
    void serveOutput();

    std::array<std::string, kDialogRow + 1> screen_;
    UserRecord user_{};
};

inline const std::string kUp = "\xC1", kDown = "\xC2", kRight = "\xC3", kLeft = "\xC4";

} // namespace korva::test
