/// The events that record each output that an owner has carried out.
#pragma once

#include "win/blocks.h"

namespace korva::win {

/// Posts one for each entry of the output, group output or time output that this owner is acknowledging.
void postPointOperations(const win_handle& owner, win_code command, void* entries);

/// Frees the copy that travelled with an event: a `win_poe_block`, or else a `win_generic_event_data`.
void win_free_cloned_poe(win_code code, void* copy);

} // namespace korva::win
