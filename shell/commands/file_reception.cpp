#include "foundation/support/guards.h"
#include "monitor/transfer/zmodem/receiver.h"
#include "monitor/upcalls.h"
#include "os/io.h"
#include "os/tty.h"
#include "shell/arguments.h"
#include "shell/commands/firmware/firmware_work.h"
#include "shell/commands/handlers.h"
#include "shell/worker.h"

#include <algorithm>

namespace korva {
namespace {

constexpr int kWorkerPriority = 199;
constexpr std::size_t kMostOptions = 5;

bool isOption(const char* argument)
{
    const int letter = J685_Get_Switch(argument);
    return letter != kNotASwitch && std::string_view("CMTVW").find(static_cast<char>(letter)) != std::string_view::npos;
}

CommandStatus RZ(Arguments arguments)
{
    if (!std::ranges::all_of(arguments.subspan(1), isOption))
        return kInvalidSwitch;
    // A second transfer is told so, whoever holds the firmware. What arrives may replace a file in /ram that another
    // session's command or the installer's package step is about to program.
    const ZmodemReceiverClaim receiver;
    if (!receiver.taken())
        return kRzBusy;
    const FirmwareWork work;
    if (!work.admitted())
        return kFirmwareBusy;

    const AutoLogoutSuspended patient;
    // The receiver gives the console back without the control keys, through which this session sees Ctrl-C and
    // counts keys as work. The session goes on with its terminal as it was.
    const int options = os::ioctl(os::kStdIn, os::kFioGetOptions);
    const Finally restored([options] { os::ioctl(os::kStdIn, os::kFioSetOptions, options); });
    const WorkerResult received = runWorker('R', kWorkerPriority, zmodemDownloadClaimed, arguments);
    switch (received.failure) {
    case WorkerFailure::spawn:
        return fail(kCommandError, "RZ: spawn_p J685_Zmodem_Download failed");
    case WorkerFailure::activation:
        return fail(kCommandError, "RZ: activate_p J685_Zmodem_Download failed");
    case WorkerFailure::none:
        break;
    }
    os::puts("");
    return received.status;
}

} // namespace

CommandStatus rzCommandFunc(Arguments arguments)
{
    if (refusedOverNetwork("RZ"))
        return kSuccess;
    return arguments.size() > 1 + kMostOptions ? kCommandError : RZ(arguments);
}

} // namespace korva
