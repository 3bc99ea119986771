/// The port that a diagnostic command is given.
#pragma once

#include "foundation/system/command_status.h"

#include <optional>
#include <string>

namespace korva {

constexpr CommandStatus kUnknownPort = 534;

struct NamedPort {
    std::string name;
    std::string displayName;
};

/// Takes either of a port's names, and prints what it made of it.
std::optional<NamedPort> translatePortName(const char* argument);

} // namespace korva
