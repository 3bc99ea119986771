/// The clock, for the C interpreter: `TIME 3, "12:30:00"`.
#pragma once

#include "foundation/system/command_status.h"

namespace korva {

// The modes of `TIME`. Any other only shows the time.
constexpr int kSaveStartTime = 1;
constexpr int kShowElapsedTime = 2;
constexpr int kSetTime = 3; ///< To the text, "hh:mm:ss". The date stays.

CommandStatus TIME(int mode, const char* text);
/// Without a line feed.
void showTime();

} // namespace korva
