// How processes come and go.
#include "foundation/executive/partition.h"
#include "foundation/executive/records.h"
#include "os/io.h"
#include "os/ssh_ports.h"

#include <unordered_map>

namespace korva {

using namespace executive;

ProcessList executive::procList;

namespace {

/// The processes that were started, by their task.
std::unordered_map<os::TaskId, p2vProc*> procListHashTable;

StartArguments argumentsOf(const StartBlock* block)
{
    constexpr std::uint32_t kUnitsPerWord = 2;
    const std::uint32_t words = block ? block->size / kUnitsPerWord : 0;
    // The first of the words is the zero in front of the arguments.
    const std::size_t count = std::min<std::size_t>(words > 0 ? words - 1 : 0, kMaxStartArguments);

    StartArguments arguments{};
    if (count > 0)
        std::copy_n(block->arguments.begin(), count, arguments.begin());
    return arguments;
}

std::size_t stackSizeOf(const p2vProc& process)
{
    const auto sizes = std::bit_cast<std::array<be16, 2>>(be32(process.stacks));
    return 2 * (std::size_t{sizes[0]} + sizes[1]);
}

void runProcess(void* record)
{
    const auto* process = static_cast<const p2vProc*>(record);
    const StartArguments arguments = process->arguments;
    process->entry(arguments);
}

void discard(p2vProc& process)
{
    removeFromDirectory(process);
    procListHashTable.erase(process.task);
    procList.remove(process);
}

os::SshPort::Slot* sshSlotOf(os::SshPort& port, os::TaskId task)
{
    auto* slot = std::ranges::find(port.slots, task, &os::SshPort::Slot::task);
    return port.port != 0 && task != os::TaskId::none && slot != port.slots.end() ? slot : nullptr;
}

} // namespace

p2vProc* executive::processOfTask(os::TaskId task)
{
    const auto entry = procListHashTable.find(task);
    return entry == procListHashTable.end() ? nullptr : entry->second;
}

p2vProc* executive::processOrCaller(Pid pid)
{
    return pid == Pid::none ? processOfTask(os::taskIdSelf()) : procList.find(pid);
}

void executive::forgetTask(os::TaskId task)
{
    // The parent hears of the end only once the process can no longer be found.
    const PreemptionOff atOnce;
    if (p2vProc* process = processOfTask(task)) {
        if (process->parentTask != os::TaskId::none)
            os::eventSend(process->parentTask, kChildEndedEvent);
        discard(*process);
        return;
    }
    forgetModeBits(task);
    if (const int port = p2vFindSshPortIndex(task); port >= 0)
        *sshSlotOf(os::l_port_fd_map[port], task) = {};
}

void executive::forgetAllTasks()
{
    procListHashTable.clear();
}

p2vStatus spawn_p(p2vName name, int mode, int priority, std::uint32_t stacks, const StartBlock* arguments, Pid* pid)
{
    *pid = Pid::none;
    if (priority == 0)
        return p2vStatus::refused;

    const PreemptionOff stable;
    const p2vProc contents{{}, mode, priority, stacks, 0, os::TaskId::none, os::taskIdSelf(), argumentsOf(arguments)};
    p2vProc* process = procList.add(contents, name, nodeId_p());
    if (!process)
        return p2vStatus::failed;
    if (!enterInDirectory(*process)) {
        procList.remove(*process);
        return p2vStatus::failed;
    }
    *pid = ProcessList::idOf(*process);
    return p2vStatus::ok;
}

p2vStatus sspawn_p(p2vName name, int mode, int priority, std::uint32_t stacks, const StartBlock* arguments, Pid* pid)
{
    return spawn_p(name, mode, priority, stacks, arguments, pid);
}

p2vStatus activate_p(Pid pid, ProcessEntry* entry)
{
    if (pid == Pid::none || !entry)
        return p2vStatus::badId;

    // The task must not run before its own calls can find its record.
    const ProcessList::Lock lock(procList);
    p2vProc* process = procList.find(pid);
    if (!process)
        return p2vStatus::failed;
    if (process->task != os::TaskId::none)
        return p2vStatus::alreadyStarted;

    process->entry = entry;
    process->task =
        os::taskSpawn(process->text, kernelPriority(process->priority), stackSizeOf(*process), runProcess, process);
    if (process->task == os::TaskId::none)
        return p2vStatus::badId;
    procListHashTable[process->task] = process;
    return p2vStatus::ok;
}

int SpawnAndActivate(const proc_desc* descriptor)
{
    Pid pid{};
    if (std::uint32_t status = 0; ident_p(descriptor->name, &pid, &status) == p2vStatus::ok) {
        os::printf("SpawnAndActivate(28): Task '%.4s' found - not re-spawned: pid:$%08x status:$%04x\n",
                   reinterpret_cast<const char*>(descriptor->name.bytes.data()), number(pid), status);
        return 0;
    }
    const std::uint32_t stacks = stackWord(descriptor->supervisorStack, descriptor->userStack);
    if (spawn_p(descriptor->name, descriptor->mode, descriptor->priority, stacks, descriptor->arguments, &pid) !=
        p2vStatus::ok)
        return -1;
    if (activate_p(pid, descriptor->entry) == p2vStatus::ok)
        return 0;
    // Or the next attempt would take the name for a running application.
    delete_p(pid);
    return -1;
}

p2vStatus delete_p(Pid pid)
{
    os::TaskId task = os::taskIdSelf();
    if (pid != Pid::none) {
        const PreemptionOff stable;
        p2vProc* process = procList.find(pid);
        if (!process)
            return p2vStatus::badId;
        task = process->task;
        if (task == os::TaskId::none) {
            // There is no task whose end would ever free the record.
            discard(*process);
            return p2vStatus::badId;
        }
    }
    return os::taskDelete(task) == os::kOk ? p2vStatus::ok : p2vStatus::badId;
}

int p2vDeleteTaskByName(const char* text)
{
    if (!text || *text == '\0')
        return -1;
    os::TaskId task = os::taskNameToId(text);
    if (const std::string_view id = text; task == os::TaskId::none)
        task = os::TaskId{(id.starts_with("0x") ? parseUnsigned(id.substr(2), 16) : parseUnsigned(id)).value_or(0)};
    return task == os::TaskId::none ? -1 : os::taskDelete(task);
}

int p2vFindSshPortIndex(os::TaskId task)
{
    const auto* port = std::ranges::find_if(os::l_port_fd_map, [=](os::SshPort& p) { return sshSlotOf(p, task); });
    return port == os::l_port_fd_map.end() ? -1 : static_cast<int>(port - os::l_port_fd_map.begin());
}

} // namespace korva
