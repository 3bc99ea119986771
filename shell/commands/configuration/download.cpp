/// "dl" loads the configuration that the configuration tool sends down the serial line.
#include "foundation/support/cleanup.h"
#include "foundation/support/text.h"
#include "foundation/system/link_stubs.h"
#include "monitor/commands/memory_commands.h"
#include "monitor/upcalls.h"
#include "os/tty.h"
#include "shell/arguments.h"
#include "shell/commands/boot.h"
#include "shell/commands/configuration/loading.h"
#include "shell/commands/configuration/reception.h"
#include "shell/commands/handlers.h"
#include "shell/parser.h"

namespace korva {
namespace {

// Prints the prompt and the command before the dump, so the tool sees what a typed command would
// have produced.
void answerDumpCommand()
{
    static constexpr const char* kWords[] = {"d", "50010000", "50010004"};
    os::printf("\n%s%s\n", kShellPrompt, kFirstReadBackCommand);
    J685_Dump(kWords);
}

void rebootForTool()
{
    // The names must be stored before the restart, which uses them if the new configuration has no
    // password table.
    rememberDownloadUser();
    const bool priorityRaised = korvaLogShellCommand("boot", "");
    rebootUnasked();
    // Reached only when the restart was refused, since a restart that goes ahead does not return.
    if (priorityRaised)
        syslog_restorePriority();
}

int processDlFile(int fd, const Reception& reception)
{
    int heldDumpCommand = 0;
    const bool loaded = loadRecords(readSRecordImage(kDownloadFile, kFirstReadBackCommand, &heldDumpCommand), false);
    if (!loaded)
        os::printf("\nError processing download file (%s): status:%d\n", kDownloadFile, -1);
    else if (heldDumpCommand && !reception.dumpCmdExecuted)
        answerDumpCommand();

    // Taken after a failure too, so that the shell does not carry out the request either.
    const std::string request = reception.surplus + readBurst(fd).value_or("");
    // The first letter decides, in either case: " boot" counts as a request once trimmed. After a
    // failed load it is dropped.
    if (loaded && upperCase(trim(request)).starts_with('B'))
        rebootForTool();
    return loaded ? 0 : -1;
}

} // namespace

int DL(int fd)
{
    // Without line editing, since the last record need not end with a line feed.
    const int options = os::ioctl(fd, os::kFioGetOptions);
    os::ioctl(fd, os::kFioSetOptions, options & ~(os::kOptEcho | os::kOptLine));
    // Puts the saved options back on every return, the early one below included.
    const Cleanup restoration([=] { os::ioctl(fd, os::kFioSetOptions, options); });
    if (!prepareToLoad())
        return -1;

    const Reception reception = dlTransferData(fd);
    // An outcome that is neither failed nor complete gives 0 although nothing was loaded.
    int result = reception.outcome == Reception::Outcome::failed ? -1 : 0;
    if (reception.outcome == Reception::Outcome::complete)
        result = processDlFile(fd, reception);
    // Clears the flag as it reads it, so the key is reported once; the result stays as it was.
    if (std::exchange(ctrlCFlags().shellHookFunc_FoundCtrlC, false))
        os::puts("\n^C");
    return result;
}

CommandStatus dlCommandFunc(Arguments arguments)
{
    if (arguments.size() > 1)
        return kCommandError;
    // The user has been told already, so the refusal counts as success.
    if (refusedUnlessSerial())
        return kSuccess;
    if (const CommandStatus status = requireQuietSystem(); status != kSuccess)
        return status;

    const CtrlCPolled polled;
    if (DL(korvaGetFdFromShellData()) != 0) {
        forgetDownloadUser();
        return kCommandError;
    }
    // Kept for a later "boot"; a failed download forgets the names instead.
    rememberDownloadUser();
    return kSuccess;
}

} // namespace korva
