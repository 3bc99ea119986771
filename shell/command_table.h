/// The vocabulary of the maintenance shell.
#pragma once

#include "foundation/system/command_status.h"

#include <span>
#include <string_view>

namespace korva {

/// Who may run a command.
enum class Requirement { maintenance = 0, anyone = 1, readWrite = 2, nobody = 3 };

struct CommandEntry {
    const char* name;
    CommandHandler* handler;
    Requirement requirement;
    const char* description;
    const char* usage;
};

/// In the order of the help listing.
extern const std::span<const CommandEntry> korvaCmdList;

/// The row of that name, in either case, or null.
const CommandEntry* commandGet(std::string_view word);

} // namespace korva
