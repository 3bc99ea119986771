#include "os/io.h"
#include "os/show.h"
#include "platform/host/kernel/task.h"

#include <algorithm>

using namespace host;

namespace {

std::optional<TaskReport> reportOf(os::TaskId id)
{
    const Task* task = findTask(id);
    if (!task)
        return std::nullopt;
    const std::vector<TaskReport> reports = reportTasks();
    return *std::ranges::find(reports, task->id, &TaskReport::id);
}

} // namespace

int os::taskShow(TaskId id)
{
    const auto task = reportOf(id);
    if (!task)
        return kError;
    printf("Task %s (0x%08x): priority %d, %s, errno 0x%x, stack 0x%08x of %u bytes\n", task->name.c_str(),
           static_cast<unsigned>(task->id), task->priority, task->stateText, task->error, task->stackBase,
           task->stackSize);
    return kOk;
}

int os::taskTrace(TaskId id)
{
    const auto task = reportOf(id);
    if (!task)
        return kError;
    printf("  %s is %s%s%s\n", task->name.c_str(), task->stateText,
           task->waitsFor.empty() ? "" : " on: ", task->waitsFor.c_str());
    return kOk;
}
