#include "shell/command_table.h"

#include "foundation/support/text.h"
#include "shell/commands/handlers.h"

namespace korva {
namespace {

using enum Requirement;

// clang-format off
constexpr CommandEntry kCommands[] = {
    {"ac", acCommandFunc, anyone, "Display your access level", "ac"},
    {"al", alCommandFunc, maintenance, "Set auto-logout timeout", "al [timeout]"},
    {"c", cCommandFunc, readWrite, "Switch to C shell", "c"},
    {"eds", edsCommandFunc, readWrite, "Enable debug Shell", "eds [timeoutInSec | /c]"},
    {"ela", elaCommandFunc, readWrite, "Enable local authentication", "ela [timeoutInSec | /c]"},
    {"exit", exitCommandFunc, anyone, "Exit Shell", "exit"},
    {"he", helpCommandFunc, anyone, "Help", "he [command]"},
    {"help", helpCommandFunc, anyone, "Help", "help [command]"},
    {"i", iCommandFunc, anyone, "Summary of Tasks' TCBs", "i [{task name | TID}]"},
    {"img", imgCommandFunc, anyone, "Firmware information", "img"},
    {"ls", lsCommandFunc, readWrite, "List directory", "ls [-l] [dir]"},
    {"pr", prCommandFunc, anyone, "Performance monitor", "pr (ON | OFF)"},
    {"ver", verCommandFunc, anyone, "Display Version information", "ver"},
    {"w", wCommandFunc, anyone, "Show Pending Task Info", "w [{task name | TID}]"},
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
