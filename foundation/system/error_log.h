/// The kernel error log: time-stamped lines in the non-volatile heap, for what cannot be reported to a user.
#pragma once

#include "foundation/support/address.h"

namespace korva {

/// The first record shows the system state word; the entries follow, oldest first.
struct kernel_error_rec {
    Ptr32<kernel_error_rec> next;
    char text[80]; ///< Without a terminator when full.
};
static_assert(sizeof(kernel_error_rec) == 84);

/// 0, or 1 when the log is off (in service mode) or has no room.
int _kernel_error_log(const char* text);
[[gnu::format(printf, 1, 2)]] int _kernel_error_log_fmt(const char* format, ...);

} // namespace korva
