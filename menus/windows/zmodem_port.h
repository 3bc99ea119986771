/// The ZMODEM sender's port functions for a menu window in raw mode. The port handle is the window's `vr_wcb`.
#pragma once

#include "monitor/transfer/zmodem/sender.h"

namespace korva {

int j697_vr_set_rxtimeout(void* window, std::uint32_t milliseconds, std::uint32_t* previous);
int j697_vr_reset_tx(void* window);
int j697_vr_read_char(void* window);
int j697_vr_read_check(void* window);
int j697_vr_write(void* window, const void* data, int length);

} // namespace korva
