#pragma once

#include "win/blocks.h"

namespace korva::win {

/// Ends the commands of an owner that has left its slot: WIN refuses each, whether the owner had not read it, had put
/// it aside or was working on it. None of them keeps a group busy.
void withdrawCommands(const win_handle& owner);

} // namespace korva::win
