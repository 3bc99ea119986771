/// The FPGA's free-running time, for what needs a finer measure than the tick.
#pragma once

#include <cstdint>

namespace korva {

/// Microseconds. The first is for tasks; the second never waits, and also serves at interrupt level.
std::int64_t korvaTickGetUsec();
std::int64_t isr_korvaTickGetUsec();

} // namespace korva

// `korvaTickGet`, the same in milliseconds, is declared where the foundation can see it.
#include "foundation/upcalls.h"
