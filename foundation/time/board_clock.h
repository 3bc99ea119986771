/// Keeps the board's real-time clock in step with the system clock. Writing it is slow, so a task does it.
#pragma once

namespace korva {

[[nodiscard]] bool startBoardClockUpdates();
void stopBoardClockUpdates();
/// The system clock was set. Does not wait, and does nothing before the updates have been started.
void scheduleBoardClockUpdate();

} // namespace korva
