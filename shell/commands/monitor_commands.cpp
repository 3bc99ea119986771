/// The commands whose work the monitor does, after a look at the session and the arguments.
#include "foundation/database/listings.h"
#include "foundation/support/text.h"
#include "monitor/commands/exchange_commands.h"
#include "monitor/commands/file_display.h"
#include "monitor/commands/memory_commands.h"
#include "monitor/commands/system_information.h"
#include "monitor/commands/table_commands.h"
#include "shell/arguments.h"
#include "shell/commands/handlers.h"
#include "shell/session.h"
#include "shell/worker.h"

namespace korva {
namespace {

constexpr CommandStatus kSpawnFailed = 514;
constexpr CommandStatus kActivationFailed = 515;
constexpr CommandStatus kNoSuchTable = 533;
constexpr int kFileDisplayPriority = 100;

CommandStatus complainOnFailure(CommandStatus status, const char* complaint)
{
    if (status != kSuccess)
        os::puts(complaint);
    return status;
}

CommandStatus DF(Arguments arguments)
{
    const WorkerResult result = runWorker('L', kFileDisplayPriority, J685_Display_File, arguments);
    if (result.failure == WorkerFailure::spawn)
        return fail(kSpawnFailed, "ERROR: Spawn of 'J685_Display_File()' failed");
    if (result.failure == WorkerFailure::activation)
        return fail(kActivationFailed, "ERROR: Activate of 'J685_Display_File()' failed");
    return result.status;
}

} // namespace

CommandStatus csCommandFunc(Arguments arguments)
{
    return J685_Check_Sum(arguments);
}

CommandStatus dCommandFunc(Arguments arguments)
{
    return refusedOverNetwork("D") ? kSuccess : J685_Dump(arguments);
}

CommandStatus dfCommandFunc(Arguments arguments)
{
    if (refusedOverNetwork("DF"))
        return kSuccess;
    return arguments.size() == 2 || arguments.size() == 3 ? DF(arguments) : kCommandError;
}

CommandStatus dirCommandFunc(Arguments arguments)
{
    if (arguments.size() == 1)
        return J685_Directory(arguments);

    const std::string option = upperCase(arguments[1]);
    if (arguments.size() == 2 && option == "/V")
        return J685_VerifyDatabase();
    if (arguments.size() == 3 && (option == "/T" || option == "/D"))
        return J581_PrintTableTID(arguments[2], option == "/D") == 0 ? kSuccess : kNoSuchTable;
    return kCommandError;
}

CommandStatus fCommandFunc(Arguments arguments)
{
    return refusedUnlessSerial() ? kSuccess : J685_Fill(arguments);
}

CommandStatus ftCommandFunc(Arguments arguments)
{
    const CommandStatus status = J685_Find_Tbl(arguments);
    if (status != kInvalidId)
        return status;
    os::printf("ERROR: Table '%s' has an ID error: Table Not Found\n", arguments[1]);
    return kSuccess;
}

CommandStatus jxCommandFunc(Arguments arguments)
{
    return complainOnFailure(J685_Jam_X(arguments), "ERROR: Could post to exchange!");
}

CommandStatus rxCommandFunc(Arguments arguments)
{
    return J685_Req_X_Many(arguments);
}

CommandStatus siCommandFunc(Arguments arguments)
{
    return J685_Display_Sysinfo(arguments);
}

CommandStatus sxCommandFunc(Arguments arguments)
{
    return complainOnFailure(J685_Send_X(arguments), "ERROR: Cannot post to exchange!");
}

CommandStatus testCommandFunc(Arguments arguments)
{
    return J685_Test_Tool(arguments);
}

} // namespace korva
