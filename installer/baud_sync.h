/// Keeping the boot monitor's console baud rate in step with the engineer's terminal across a change of release.
#pragma once

namespace korva {

/// Reboots when the console's rate is about to change. Otherwise returns 0, or the status of a setting that failed.
int syncBaudRate(int target, int running);

/// Tells the engineer to change the terminal's rate, and leaves time to read that.
void announceBaudChange(int rate);
/// The only rate that a version of the boot monitor knows, or 0 when it takes its rate from the baud table.
int getFixedBraxBaudRate(const char* version);

/// The descriptor of the terminal of the caller's shell; the console's when it has none.
int aeGetFdFromShellData();

} // namespace korva
