/// The table Q935_OPT: settings that have no table of their own.
#pragma once

#include "foundation/database/tables.h"

#include <cstdint>
#include <span>

namespace korva {

enum class Option : std::int16_t {
    controlInhibit = 1, ///< The value is a digital input, which inhibits while it has the state `sense`.
    systemName = 2,
    sshInvalidAttempts = 4,
    sshLockOutDuration = 5,
    passwordComplexity = 6,
    slowWatchdog = 7,
};

struct OptionRecord {
    BigEndian<Option> code;
    be32 value;
    be32 sense;
    char text[40]; ///< Without a terminator when full.
};
static_assert(sizeof(OptionRecord) == 50);

inline std::span<const OptionRecord> optionRecords()
{
    return tableRecords<const OptionRecord>("Q935_OPT");
}

} // namespace korva
