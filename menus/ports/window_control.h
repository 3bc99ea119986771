/// How the port master opens, commands and closes its windows.
#pragma once

#include "menus/ports/port.h"

namespace korva::menus {

/// Null while there is none.
Window* currentWindow(vr_master_ctx& port);
Window& otherWindow(vr_master_ctx& port, const Window& window);

/// Does not wait: a window whose exchange is full has stopped listening.
void q935_send_command(Window& window, Command command, int value, RawAnswer extra = RawAnswer::none);
void redrawWindows(vr_master_ctx& port);

/// Opens the login window, which is the first window at full size.
[[nodiscard]] bool startLoginWindow(vr_master_ctx& port);
/// Opens a window with the main menu: the only one, or the lower of two. It becomes the current one.
bool q935_start_menu(vr_master_ctx& port);

/// Gives the window's process that long to end by itself, and then asks it to. One that does not is deleted.
void log_window_out(Window& window, Command command, std::uint32_t patienceTicks = 0);
/// Closes one of two windows, and gives the other the whole screen.
void close_window(vr_master_ctx& port, Window& window, Command command);

} // namespace korva::menus
