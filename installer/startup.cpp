#include "installer/startup.h"

#include "foundation/config/partitions.h"
#include "foundation/config/startup.h"
#include "foundation/executive/process.h"
#include "foundation/serial/sio.h"
#include "installer/auto_extract.h"
#include "installer/text_tables.h"
#include "korva8360/firmware_swap.h"
#include "korva8360/version_report.h"
#include "monitor/upcalls.h"
#include "os/clock.h"

namespace korva {
namespace {

constexpr char kInterpreter[] = "INTERPRETER";
constexpr int kTicksBetweenLooks = 2000;
constexpr int kTicksToDrain = 100;

void startConfiguration()
{
    cfg_CheckConfigType();
    cfg_ClearNvramTrailer();
    cfg_CopyConfigToSRAM();
    cfg_ConfigStayInNvram();
    cfg_InitMultiNode();
    cfg_CheckTheTime();
}

bool startServices()
{
    sio_init();
    korvaTextTableInit();
    os::printf("\n");
    korvaSwVersion(1, 0);
    startConfiguration();

    korvaCreateMonitorActiveSem();
    os::rebootHookAdd(rebootHook);
    os::shellInterpRegister(korvaShellInterpInit_Default);
    os::shellInterpRegister(korvaShellInterpInit_Standard);
    if (os::shellConfigDefaultSet({{kInterpreter, "KORVADEFAULT"}}) != os::kOk) {
        os::puts("ERROR: shellConfigDefaultSet() failed - Starting Shell");
        return false;
    }
    if (p2vLibInit() != 0) {
        os::puts("\nERROR: p2vLibInit() failed - Starting Shell");
        return false;
    }
    return true;
}

[[noreturn]] void keepConsoleShell()
{
    os::puts("Start KORVA Shell");
    os::taskDelay(os::sysClkRateGet() / 2);
    AutoLogoutWatchdog(0);
    korvaDisallowShellExit = 0;

    for (;;) {
        os::ShellId shell = os::ShellId::none;
        // A start that keeps failing must not keep the processor from the other tasks.
        if (korvaShellStart(static_cast<int>(AccessLevel::readWrite), &shell) != 0)
            os::taskDelay(kTicksToDrain);
        while (os::shellConfigValueGet(os::shellFromNameGet(kConsoleShellName), kInterpreter))
            os::taskDelay(kTicksBetweenLooks);
    }
}

int attach(os::ShellId shell, const char* name, int value)
{
    const int status = os::shellDataAdd(shell, name, value);
    if (status != os::kOk)
        os::printf("shellDataAdd() fails (%s)\n", name);
    return status;
}

void countDown()
{
    os::printf("Please Wait...  ");
    for (const int count : {3, 2, 1}) {
        os::printf("\b%d", count);
        os::taskDelay(os::sysClkRateGet() / 5);
    }
    // Whoever answers the moment the question appears has pressed the key that opens the gate.
    armFirstKeyGate(os::kStdIn);
    os::printf("\nPress Enter to Continue...");
}

} // namespace

int korvaUsrApplInit()
{
    if (!startServices()) {
        os::shellGenericInit({{kInterpreter, "C"}}, nullptr, os::kStdIn);
        return -1;
    }
    systemState() |= kStateInstallerStarted;
    finishInterruptedSwap();
    korvaAutoExtract();
    keepConsoleShell();
}

int korvaShellStart(int accessLevel, os::ShellId* shell)
{
    korvaShellStart_hookInstall();
    if (const int status = os::shellGenericInit({{kInterpreter, "KORVA"}}, kConsoleShellName, os::kStdIn);
        status != os::kOk) {
        os::printf("shellGenericInit() fails, code %d\n", status);
        return status;
    }
    os::taskDelay(os::sysClkRateGet());
    *shell = os::shellFromNameGet(kConsoleShellName);
    if (*shell == os::ShellId::none) {
        os::puts("shellFromNameGet() fails");
        return 0;
    }
    if (const int status = attach(*shell, "ACCESS", accessLevel); status != os::kOk)
        return status;
    if (const int status = attach(*shell, "CHNL_ID", kConsoleChannel); status != os::kOk)
        return status;

    countDown();
    os::shellPromptFmtSet(*shell, kShellPrompt);
    if (korvaShellStart_hookRemove(1, os::kStdIn) == -1)
        return -1;
    os::printf("\n%s", kShellPrompt);
    return 0;
}

void rebootHook()
{
    os::taskDelay(kTicksToDrain);
}

int korvaShellLogin()
{
    return 0;
}

} // namespace korva
