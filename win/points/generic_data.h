/// Storing values in generic points. The length counts for types of variable length only.
#pragma once

#include "win/blocks.h"

namespace korva::win {

/// Whether the point can take the value.
[[nodiscard]] win_result checkValue(const win_generic_record& point, const win_generic_value& value, GenericType type,
                                    std::uint32_t length);

/// Stores a value in the point's `value` or `output`: 0, `kNoBuffer`, or a refusal of `checkValue`.
win_result q926_generic_memcpy(const win_generic_record& point, win_generic_value& field,
                               const win_generic_value& value, GenericType type, std::uint32_t length);

/// As `q926_generic_is_equal`, for the point's value and one that it can take. A value is not equal to its beginning.
int win_gen_compare(const win_generic_record& point, const win_generic_event_data& event);

} // namespace korva::win
