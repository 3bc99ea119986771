/// A window's direct use of its port, as for a file transfer. Failures are the driver's `IO_ERR_` codes.
#pragma once

#include "foundation/serial/io_codes.h"
#include "menus/windows/window.h"

namespace korva {

// The line state, an `int` for `SIO_CN_FLAGS_GET` and `SIO_CN_FLAGS_SET`.
constexpr int kRawNoFlowControl = 0x01;
constexpr int kRawReadsWait = 0x02;

/// Sets the line state and turns raw mode on. Closing turns raw mode off, and leaves the line state as it is.
p2vStatus vr_raw_open_32(vr_wcb* window, int lineState);
p2vStatus vr_raw_close_32(vr_wcb* window);

/// Keys that were typed ahead come first. Returns the number of bytes.
int vr_raw_read_32(vr_wcb* window, void* buffer, int count, int unused = 0);
/// 0 when all was written.
int vr_raw_write_32(vr_wcb* window, const void* data, int count);
/// An `SIO_CN_` command, for both directions of the port. Those that would upset the menus give `IO_ERR_BADOP`.
int vr_raw_cntrl_32(vr_wcb* window, int command, const void* argument, void* result);

} // namespace korva
