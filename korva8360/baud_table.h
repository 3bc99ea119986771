/// The boot monitor's console baud rate, which it keeps as a log in the boot flash.
#pragma once

namespace korva {

/// In place of a rate: erases the table.
constexpr int kEraseBaudTable = -1;

/// The last rate written, or 9600. A damaged table is erased. Always returns 0.
int korvaGetBraxBaudRate(int* rate);
/// The same, but an empty table gives the rate that the installed boot monitor's version starts with.
int aeGetBraxBaudRate(int* rate);

/// Returns 0, -1 when the table could not be erased, or the flash library's status.
int korvaSetBraxBaudRate(int rate);
int aeSetBraxBaudRate(int rate);

} // namespace korva
