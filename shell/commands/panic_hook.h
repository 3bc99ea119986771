/// The parallel serial test can swamp the kernel with deferred work.
#pragma once

#include "foundation/support/cleanup.h"

namespace korva {

/// While it exists, an overflow of the kernel's work queue is described on the console, and counts as a Ctrl-C in the
/// caller's session.
class StoppedByKernelPanic {
public:
    StoppedByKernelPanic();

private:
    Cleanup forget_;
};

} // namespace korva
