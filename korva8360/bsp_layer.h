/// What the module defines for itself under names of the board support.
#pragma once

#include "foundation/upcalls.h"
#include "os/kernel.h"

namespace korva {

/// Does nothing, and returns its argument.
int hdlcEnableRX(int port);

// These only say that they were called. A result is -1.
int vxbPciFindDevice();
void vxbPciConfigOutByte();
int korvaDisabledShell();

/// Runs the routine after the delay, or without a positive delay has the exception task run it at once.
int wdStartExec(os::WdId timer, int delay, os::Routine routine, void* argument);

} // namespace korva
