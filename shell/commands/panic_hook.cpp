#include "shell/commands/panic_hook.h"

#include "foundation/executive/process.h"
#include "monitor/upcalls.h"

namespace korva {
namespace {

CtrlCFlags* testersFlags = nullptr;

void describeCurrentProcess()
{
    Pid pid = Pid::none;
    if (const p2vStatus status = ident_p({}, &pid); status != p2vStatus::ok) {
        kprintf("PST: workQPanicHookFn(22): could not ident_p(): rc:%d\n", number(status));
        return;
    }
    kprintf("PST: workQPanicHookFn(30): pid:$%08x \n", number(pid));

    p2vName name{};
    if (const int length = name_p(pid, &name); length == 0) {
        kprintf("PST: workQPanicHookFn(32): could not name_p(): rc:%d\n", length);
    } else {
        const char* text = getTaskName_p(name);
        kprintf("PST: workQPanicHookFn(62): applID:$%08x psosName[%.*s]\n", name.word(), int{kNameTextSize},
                text ? text : "");
    }

    char taskName[kNameTextSize] = {};
    if (const int length = name_task(pid, taskName); length == 0)
        kprintf("PST: workQPanicHookFn(64): could not name_task(): rc:%d\n", length);
    else
        kprintf("PST: workQPanicHookFn(68): taskName[%.*s]\n", length, taskName);
}

int workQPanicHookFn()
{
    kprintf("\n\nPST: workQPanicHookFn(10): \n");
    kprintf("PST: workQPanicHookFn(12): tid:$%08x\n", number(os::taskIdSelf()));
    describeCurrentProcess();
    if (testersFlags)
        testersFlags->shellHookFunc_FoundCtrlC = true;
    kprintf("PST: workQPanicHookFn(90): Setting FoundCtrlC: - exit\n");
    return 0;
}

} // namespace

StoppedByKernelPanic::StoppedByKernelPanic() : forget_([] { testersFlags = nullptr; })
{
    testersFlags = &ctrlCFlags();
    if (!os::workQPanicHook)
        os::workQPanicHook = workQPanicHookFn;
}

} // namespace korva
