/// Exchanges /tffs0/primary and /tffs0/secondary, in three renames. After each of them the board finds firmware to
/// boot.
#pragma once

namespace korva {

/// Begins with step 1, 2 or 3. Returns 0, or -1 after an error line; a swap that cannot go on is taken back.
int korva_swapFwDirectories(int firstStep = 1);
/// Does the steps that a power cut has left undone, if any. Returns 0 or -1.
int finishInterruptedSwap();

} // namespace korva
