#pragma once

#include "win/blocks.h"

namespace korva::win {

/// Whether the members of an object allow what the code does to it: it cannot be on line, or over a restart, a loss of
/// communication or a force, before all of them are.
bool q926_check_complex_object(const win_global_block& global, win_code code, std::uint32_t object);

} // namespace korva::win
