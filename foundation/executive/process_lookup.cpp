// Finding processes, and asking about them.
#include "foundation/executive/partition.h"
#include "foundation/executive/records.h"
#include "foundation/support/output.h"
#include "os/io.h"

namespace korva {

using namespace executive;

namespace {

std::uint32_t statusWord(const p2vProc& process)
{
    if (process.task == os::TaskId::none)
        return kProcessNotStarted;
    os::TaskInfo task{};
    if (os::taskInfoGet(process.task, &task) != os::kOk)
        return kProcessGone;
    return (task.suspended ? kProcessSuspended : 0) | (task.delayed ? kProcessDelayed : 0) |
           (task.pended ? kProcessPended : 0);
}

void copyText(const p2vProc& process, char* text)
{
    if (text)
        std::ranges::copy(process.text, text);
}

} // namespace

p2vStatus ident_p(p2vName name, Pid* pid, std::uint32_t* status)
{
    const PreemptionOff stable;
    const p2vProc* process = name.empty() ? processOrCaller(Pid::none)
                                          : procList.findNewest(name, isGlobalProcessName(name) ? 0 : nodeId_p());
    if (!process)
        return p2vStatus::failed;
    *pid = ProcessList::idOf(*process);
    if (status)
        *status = statusWord(*process);
    return status && *status == kProcessGone ? p2vStatus::failed : p2vStatus::ok;
}

Pid ownPid()
{
    return p2vTid2Pid(os::taskIdSelf());
}

std::uint32_t status_p(Pid pid)
{
    const PreemptionOff stable;
    if (const p2vProc* process = processOrCaller(pid))
        return statusWord(*process);
    if (pid == Pid::none)
        os::logMsg("status_p(19): pS_PRC_NOT_FOUND: pid:$%08x applID:$%08x\r\n", number(pid), 0U);
    return kProcessGone;
}

int name_p(Pid pid, p2vName* name)
{
    const PreemptionOff stable;
    const p2vProc* process = processOrCaller(pid);
    if (!process)
        return 0;
    *name = process->name;
    return sizeof(p2vName);
}

int name_task(Pid pid, char* text)
{
    const PreemptionOff stable;
    const p2vProc* process = processOrCaller(pid);
    if (!process)
        return 0;
    copyText(*process, text);
    return kNameTextSize;
}

int taskParent(Pid pid, Pid* parent, char* text, char* secondText)
{
    const PreemptionOff stable;
    const p2vProc* child = processOrCaller(pid);
    const p2vProc* creator = child ? processOfTask(child->parentTask) : nullptr;
    if (!creator)
        return 0;
    setOutput(parent, ProcessList::idOf(*creator));
    copyText(*creator, text);
    copyText(*creator, secondText);
    return 1;
}

const char* getTaskName_p(p2vName name)
{
    return procList.textOfNewest(name, nodeId_p());
}

int p2vPidValidate(Pid pid)
{
    const PreemptionOff stable;
    return procList.find(pid) ? 0 : -1;
}

int p2vProcNameValidate(const char* text, Pid* pid)
{
    const Pid found = text ? p2vTid2Pid(os::taskNameToId(text)) : Pid::none;
    if (found == Pid::none)
        return -1;
    *pid = found;
    return 0;
}

Pid p2vTid2Pid(os::TaskId task)
{
    const PreemptionOff stable;
    const p2vProc* process = processOfTask(task);
    return process ? ProcessList::idOf(*process) : Pid::none;
}

int p2vIsTaskRunning(p2vName name)
{
    const PreemptionOff stable;
    const p2vProc* process = processOfTask(os::taskNameToId(nameText(name).c_str()));
    return process && !os::taskIsSuspended(process->task) ? 1 : 0;
}

} // namespace korva
