/// What the operations of the recovery journal do.
#pragma once

#include "installer/caller.h"
#include "installer/journal_format.h"

namespace korva {

/// False when the journal must stop. The reboot step only announces itself: the journal has to record it first.
[[nodiscard]] bool runJournalStep(const JournalOperations& operation, Caller caller);
[[nodiscard]] bool wipesUserVolume(const JournalOperations& operation);

} // namespace korva
