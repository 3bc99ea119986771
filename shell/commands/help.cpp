#include "foundation/config/partitions.h"
#include "foundation/support/text.h"
#include "monitor/upcalls.h"
#include "shell/commands/handlers.h"
#include "shell/parser.h"

namespace korva {
namespace {

constexpr std::size_t kShortName = 7;

bool offered(const CommandEntry& row)
{
    return !(systemState() & kStateStandby) || std::string_view(row.name) != "passwd";
}

std::string listEntry(const CommandEntry& row)
{
    if (std::string_view(row.name).size() <= kShortName)
        return formatted("%-7s %-29s", row.name, row.description);
    return formatted("%-12s %-24.24s", row.name, row.description);
}

CommandStatus listCommands()
{
    J685_Print("To see an explanation of a command type:");
    J685_Print("\tHELP command_name\ti.e. help help\n");
    if (const int level = number(accessLevel()); level >= 0 && level < number(AccessLevel::readWrite)) {
        J685_Echo("Your access level is:");
        J685_Echo(J685_Access[level]);
        J685_Print("\n");
    }
    J685_Print("Available commands are:");
    J685_Print("");

    bool leftColumn = true;
    for (const CommandEntry& row : korvaCmdList) {
        if (!offered(row) || !checkAccess(row.requirement))
            continue;
        J685_Echo(listEntry(row));
        if (leftColumn)
            J685_Echo("   ");
        else
            J685_Print("");
        leftColumn = !leftColumn;
    }
    J685_Print("");
    return kSuccess;
}

CommandStatus explain(const char* name)
{
    const CommandEntry* row = commandGet(name);
    if (!row || !offered(*row)) {
        J685_Print("Command not found!");
        return kSuccess;
    }
    if (!checkAccess(row->requirement))
        return denyAccess();
    os::printf("%-8s %-30s\n", row->name, row->description);
    os::printf("Usage:   %-20s\n", row->usage);
    return kSuccess;
}

} // namespace

CommandStatus helpCommandFunc(Arguments arguments)
{
    return arguments.size() == 1 ? listCommands() : explain(arguments[1]);
}

} // namespace korva
