#include "shell/command_table.h"

#include "foundation/support/text.h"
#include "shell/commands/handlers.h"

namespace korva {
namespace {

using enum Requirement;

// clang-format off
constexpr CommandEntry kCommands[] = {
    {"ac", acCommandFunc, anyone, "Display your access level", "ac"},
    {"exit", exitCommandFunc, anyone, "Exit Shell", "exit"},
    {"he", helpCommandFunc, anyone, "Help", "he [command]"},
    {"help", helpCommandFunc, anyone, "Help", "help [command]"},
};
// clang-format on

} // namespace

constinit const std::span<const CommandEntry> korvaCmdList = kCommands;

const CommandEntry* commandGet(std::string_view word)
{
    for (const CommandEntry& row : korvaCmdList)
        if (equalsIgnoringCase(word, row.name))
            return &row;
    return nullptr;
}

} // namespace korva
