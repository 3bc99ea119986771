#pragma once

#include "foundation/executive/process.h"

#include <cstdint>

namespace korva::menus {

/// A port's timer, which a process of its own runs. It expires after two periods in which nobody restarted it.
struct AutoLogout {
    Pid process = Pid::none;
    int period = 0; ///< In half seconds; 0 while it is stopped.
    bool expired = false;
    bool restarted = false;

    /// 0 seconds stop it.
    void start(int seconds);
    /// Whoever calls this often enough keeps it from expiring.
    void hold() { restarted = true; }
};

/// The process. Its argument is the address of the timer.
void q935_autolog_timer(const StartArguments& arguments);

} // namespace korva::menus
