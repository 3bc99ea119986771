#pragma once

#include "win/blocks.h"

namespace korva::win {

/// Ends the commands of an owner that has left its slot: the unread and the held ones are refused, and the pending one,
/// which it may have carried out, gets no answer. None of them keeps a group busy.
void withdrawCommands(const win_handle& owner);

} // namespace korva::win
