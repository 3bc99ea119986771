/// "boot" restarts the controller; "bbaud" sets the rate at which its boot monitor then talks.
#include "shell/commands/boot.h"

#include "foundation/database/tables.h"
#include "foundation/executive/process.h"
#include "foundation/support/text.h"
#include "foundation/system/command_switches.h"
#include "foundation/system/requests.h"
#include "installer/package_process.h"
#include "korva8360/baud_table.h"
#include "monitor/security/passwords.h"
#include "monitor/security/user_management.h"
#include "shell/arguments.h"
#include "shell/commands/firmware/firmware_work.h"
#include "shell/commands/handlers.h"
#include "shell/question.h"
#include "shell/session_state.h"

#include <algorithm>
#include <optional>

namespace korva {
namespace {

constexpr CommandStatus kNotARate = 519;
constexpr CommandStatus kUnsupportedRate = 520;
constexpr CommandStatus kTableNotWritten = 521;

constexpr int kShortestDelay = 100;
constexpr int kBootMonitorRates[] = {9600, 19200};

std::optional<std::string> dlUser_UserName;
std::optional<std::string> dlUser_ChannelName;

/// A download leaves a configuration without passwords.
void completeDownload()
{
    if (TID* tid = nullptr; find_table(kPasswordStore, &tid) == DB_OK)
        return;
    J685_Create_Password_Table();
    J685_korvaUserMnmt(textOf(dlUser_ChannelName), textOf(dlUser_UserName));
}

CommandStatus showBootMonitorRate()
{
    int current = 0;
    korvaGetBraxBaudRate(&current);
    os::printf("Current baud rate: %d\nValid baud rates are:\n", current);
    for (const int rate : kBootMonitorRates)
        os::printf("%6d \n", rate);
    return kShowUsage;
}

CommandStatus setBootMonitorRate(const char* text)
{
    std::int32_t rate = 0;
    if (strToInt32(text, &rate, "bbaud") != kSuccess)
        return kNotARate;
    if (std::ranges::count(kBootMonitorRates, rate) == 0)
        return fail(kUnsupportedRate, "ERROR: Baud rate %d is not supported.", rate);
    return korvaSetBraxBaudRate(rate) == 0 ? kSuccess
                                           : fail(kTableNotWritten, "ERROR: Error setting the BRAX baud rate");
}

bool restartBesidePackageStepConfirmed()
{
    os::printf("\nWARNING: The installer is still processing the HSP file (AEHT)%s. A restart now may leave the boot "
               "flash region or the PMC FPGA that it is programming half-written, and the controller unable to "
               "start.\nRestart anyway? <yes,no>:",
               packageProcessSuspended() ? ", suspended" : "");
    const std::string answer = readAnswer();
    os::printf("\n");
    return equalsIgnoringCase(answer, "yes");
}

enum class Asker { engineer, nobody };

[[noreturn]] void reboot()
{
    const CtrlCBlocked uninterrupted;
    p2vDeleteTaskByName("tLogTask");
    completeDownload();
    stopApplicationsAndReboot();
}

CommandStatus restart(int delay, Asker asker)
{
    os::taskDelay(std::max(delay, kShortestDelay));
    // Judged when the restart is due, so that a long delay holds nobody up. A restart in the middle of programming the
    // boot flash would leave the controller unable to start; but a package step that hangs would otherwise hold the
    // controller for ever, so the engineer may restart beside it once told what is at stake.
    const bool besideStep = asker == Asker::engineer && packageProcessRunning() && restartBesidePackageStepConfirmed();
    std::optional<FirmwareWork> work;
    if (!(besideStep && packageProcessRunning()) && !work.emplace().admitted())
        return kFirmwareBusy;
    reboot();
}

} // namespace

void rememberDownloadUser()
{
    dlUser_UserName = currentSession().userName;
    dlUser_ChannelName = currentSession().channelName;
}

void forgetDownloadUser()
{
    dlUser_UserName.reset();
    dlUser_ChannelName.reset();
}

CommandStatus bootCommandFunc(Arguments arguments)
{
    if (arguments.size() > 2)
        return kCommandError;
    std::int32_t delay = 0;
    if (arguments.size() == 2 && strToInt32(arguments[1], &delay, "boot") != kSuccess)
        return kCommandError;
    return restart(delay, Asker::engineer);
}

CommandStatus rebootUnasked()
{
    return restart(0, Asker::nobody);
}

CommandStatus bbaudCommandFunc(Arguments arguments)
{
    if (arguments.size() > 2)
        return kCommandError;

    // Even reading erases a damaged table. The table shares the boot flash with the images.
    const FirmwareWork work;
    if (!work.admitted())
        return kFirmwareBusy;
    const CtrlCBlocked uninterrupted;
    if (arguments.size() == 1)
        return showBootMonitorRate();
    const int letter = switchLetter(arguments[1]);
    if (letter == kNotASwitch)
        return setBootMonitorRate(arguments[1]);
    if (letter != 'R')
        return kCommandError;
    if (korvaSetBraxBaudRate(kEraseBaudTable) != 0)
        return fail(kTableNotWritten, "ERROR: Error reinitializing the BRAX Baud Rate table");
    return kSuccess;
}

} // namespace korva
