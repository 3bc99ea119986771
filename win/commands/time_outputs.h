#pragma once

#include "win/blocks.h"

namespace korva::win {

/// Takes the entries whose owners want time outputs out of a list, posts a time output for each and counts its answer.
/// The first failure ends it; what is left in the list has not been answered.
[[nodiscard]] win_result q926_tmdo_filter(win_handle& handle, win_code code, Ptr32<win_do_request>& entries,
                                          be16& replyCount, std::uint32_t owner);

} // namespace korva::win
