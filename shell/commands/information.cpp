/// The commands that show the firmware, the board, the kernel's tasks and directories.
#include "foundation/support/text.h"
#include "korva8360/version_report.h"
#include "os/files.h"
#include "os/show.h"
#include "shell/arguments.h"
#include "shell/commands/handlers.h"

#include <cstring>

namespace korva {
namespace {

/// A word of up to four characters is a name even when it reads as a number, as "DAC1" does.
constexpr std::size_t kLongestProcessName = 4;

CommandStatus showVersion(Arguments arguments, int detail)
{
    if (arguments.size() != 1)
        return kCommandError;
    korvaSwVersion(0, detail);
    return kSuccess;
}

CommandStatus listTasks(Arguments arguments, int (*list)(const char* name, os::TaskId id))
{
    if (arguments.size() > 2)
        return kCommandError;

    const char* task = optionalArgument(arguments, 1);
    const char* rest = "";
    const auto id = task && std::strlen(task) > kLongestProcessName ? leadingHex(task, &rest) : std::nullopt;
    if (id && *rest == '\0')
        list(nullptr, os::TaskId{*id});
    else
        list(task, os::TaskId::none);
    return kSuccess;
}

} // namespace

CommandStatus verCommandFunc(Arguments arguments)
{
    return showVersion(arguments, 0);
}

CommandStatus imgCommandFunc(Arguments arguments)
{
    return showVersion(arguments, 1);
}

CommandStatus iCommandFunc(Arguments arguments)
{
    return listTasks(arguments, os::i);
}

CommandStatus wCommandFunc(Arguments arguments)
{
    return listTasks(arguments, os::w);
}

CommandStatus lsCommandFunc(Arguments arguments)
{
    if (arguments.size() > 3)
        return kCommandError;

    const bool option = arguments.size() > 1 && arguments[1][0] == '-';
    const char* directory = optionalArgument(arguments, option ? 2 : 1);
    os::printf("Current dir:%s\n", os::currentDirectory().c_str());
    return os::ls(directory ? directory : ".", option && upperCase(arguments[1][1]) == 'L');
}

} // namespace korva
