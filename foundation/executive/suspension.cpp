#include "foundation/executive/suspension.h"

#include "foundation/executive/records.h"
#include "foundation/system/debug.h"
#include "foundation/upcalls.h"
#include "os/io.h"

namespace korva {

using namespace executive;

namespace {

/// Low enough that a process on its way to being stopped holds nobody up.
constexpr int kOutOfTheWayPriority = 240;

using Tasks = std::vector<os::TaskId>;

bool debugging()
{
    return (korvaDbg & kDebugExecutive) != 0;
}

Tasks unprotectedTasks()
{
    const ProcessList::Lock lock(procList);
    Tasks tasks;
    for (const p2vProc* process : procList.all()) {
        if (process->task != os::TaskId::none && !J685_Is_Protected(process->text))
            tasks.push_back(process->task);
    }
    return tasks;
}

Tasks otherUnprotectedTasks()
{
    Tasks tasks = unprotectedTasks();
    std::erase(tasks, os::taskIdSelf());
    return tasks;
}

bool suspendAll(const Tasks& tasks)
{
    bool suspended = true;
    for (const os::TaskId task : tasks)
        suspended &= os::taskSuspend(task) == os::kOk;
    // Only now, since printing lets the others run.
    for (const os::TaskId task : debugging() ? tasks : Tasks())
        os::printf("Suspending tid=0x%08x\n", number(task));
    return suspended;
}

bool deleteAll(const Tasks& tasks)
{
    bool deleted = true;
    for (const os::TaskId task : tasks) {
        if (debugging())
            os::printf("Killing tid=0x%08x\n", number(task));
        deleted &= os::taskDelete(task) == os::kOk;
    }
    return deleted;
}

/// The ancestor that ROOT started, or null when the line of parents breaks off before.
const p2vProc* applicationOf(const p2vProc* process, os::TaskId root)
{
    while (process && process->parentTask != root)
        process = processOfTask(process->parentTask);
    return process;
}

struct Selection {
    Tasks tasks;
    std::vector<std::string> withoutDescriptor;
    bool complete = true;
};

/// All are chosen before any is stopped, since deleting an application would cut its children off from ROOT.
Selection selectByFlags(os::TaskId root, std::uint32_t mask, std::span<const proc_desc* const> descriptors)
{
    Selection selection;
    for (const p2vProc* process : procList.all()) {
        if (process->task == os::TaskId::none || process->task == os::taskIdSelf() ||
            (mask != 0 && J685_Is_Protected(process->text)))
            continue;
        const p2vProc* application = applicationOf(process, root);
        if (!application) {
            selection.complete = false;
            break;
        }
        const auto descriptor =
            std::ranges::find_if(descriptors, [=](const proc_desc* d) { return d && d->name == application->name; });
        if (descriptor == descriptors.end())
            selection.withoutDescriptor.emplace_back(process->text);
        else if (((*descriptor)->flags & mask) == 0)
            selection.tasks.push_back(process->task);
    }
    return selection;
}

} // namespace

int p2vProcNonProtectedSuspend()
{
    const PreemptionOff noNewcomers;
    suspendAll(otherUnprotectedTasks());
    return 0;
}

int p2vProcNonProtectedSuspend_SemRelease()
{
    const Tasks tasks = otherUnprotectedTasks();
    for (const os::TaskId task : tasks)
        os::taskPrioritySet(task, kOutOfTheWayPriority);
    for (std::size_t turn = 0; turn < tasks.size(); ++turn) {
        if (const int result = os::semTake(procList.mutex(), os::kWaitForever); result != os::kOk)
            os::printf("Suspend_SemRelease: rc:%d err:%s\n", result, os::strerror(os::errnoGet()));
        os::semGive(procList.mutex());
    }
    return p2vProcNonProtectedSuspend();
}

int p2vProcNonProtectedSuspend_Check()
{
    for (const os::TaskId task : unprotectedTasks()) {
        const bool suspended = os::taskIsSuspended(task);
        if (debugging())
            os::printf("Testing tid=0x%08x IsSuspended:%d\n", number(task), suspended);
        if (!suspended)
            return -1;
    }
    return 0;
}

int p2vProcModeSuspKill(bool kill, std::uint32_t mask, const proc_desc* const* descriptors, int count)
{
    const PreemptionOff stable;
    const p2vProc* root = procList.findNewest("ROOT", 0);
    if (!root)
        return -1;

    const Selection selection =
        selectByFlags(root->task, mask, {descriptors, static_cast<std::size_t>(descriptors ? std::max(count, 0) : 0)});
    const bool suspended = suspendAll(selection.tasks);
    const bool deleted = !kill || deleteAll(selection.tasks);
    for (const std::string& text : selection.withoutDescriptor)
        os::printf("Internal Error: Task w/o PCB found %s.\n", text.c_str());
    return selection.complete && suspended && deleted ? 0 : -1;
}

} // namespace korva
