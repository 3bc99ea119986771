/// Stopping the applications before a reset, a configuration load or work on a volume. The caller and the processes
/// that `J685_Is_Protected` names keep running.
#pragma once

#include "foundation/executive/process.h"

#include <cstdint>

namespace korva {

/// Both return 0. The second first lets the processes leave the executive's process list.
int p2vProcNonProtectedSuspend();
int p2vProcNonProtectedSuspend_SemRelease();
/// 0 when every process that is not protected is suspended, else -1.
int p2vProcNonProtectedSuspend_Check();

/// Suspends, and with `kill` deletes, the processes of those applications started by ROOT whose descriptor's flags
/// share no bit with the mask. A mask of 0 does not spare the protected ones. Returns 0 or -1.
int p2vProcModeSuspKill(bool kill, std::uint32_t mask, const proc_desc* const* descriptors, int count);

} // namespace korva
