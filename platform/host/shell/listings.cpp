/// The kernel's listings of its tasks and its heap, and the performance monitor.
#include "os/io.h"
#include "os/memory.h"
#include "os/show.h"
#include "platform/host/kernel/scheduler.h"

#include <cerrno>
#include <cinttypes>
#include <utility>

namespace {

using host::TaskReport;
using std::chrono::microseconds;

constexpr int kSpyPriority = 5;
os::TaskId spyTask = os::TaskId::none;

unsigned idOf(const TaskReport& task)
{
    return static_cast<unsigned>(task.id);
}

template <typename PrintRow>
int listTasks(const char* name, os::TaskId id, const char* heading, PrintRow printRow)
{
    std::vector<TaskReport> tasks = host::reportTasks();
    std::erase_if(tasks, [&](const TaskReport& task) {
        return (name && task.name != name) || (id != os::TaskId::none && task.id != id);
    });
    if (tasks.empty()) {
        os::puts("Task not found.");
        return host::fail(os::S_objLib_OBJ_ID_ERROR);
    }
    os::puts(heading);
    for (const TaskReport& task : tasks)
        printRow(task);
    return os::kOk;
}

/// How much of the processor each task has had, since some moment.
struct Usage {
    microseconds moment = host::uptime();
    std::map<os::TaskId, microseconds> used;

    Usage()
    {
        for (const TaskReport& task : host::reportTasks())
            used[task.id] = task.processorTime;
    }

    [[nodiscard]] double percentSince(const TaskReport& task) const
    {
        const microseconds before = used.contains(task.id) ? used.at(task.id) : microseconds(0);
        const microseconds passed = std::max(host::uptime() - moment, microseconds(1));
        return 100.0 * (task.processorTime - before) / passed;
    }
};

void reportUsage(int seconds)
{
    const Usage atStart;
    for (;;) {
        const Usage atLastReport;
        os::taskDelay(seconds * host::kTicksPerSecond);
        listTasks(nullptr, os::TaskId::none,
                  "\nNAME                  TID PRI  total %  delta %\n---------------- -------- --- -------- --------",
                  [&](const TaskReport& task) {
                      os::printf("%-16.16s %08x %3d %8.1f %8.1f\n", task.name.c_str(), idOf(task), task.priority,
                                 atStart.percentSince(task), atLastReport.percentSince(task));
                  });
    }
}

} // namespace

namespace os {

int i(const char* name, TaskId id)
{
    return listTasks(name, id,
                     "\nNAME                  TID PRI STATUS      STACK   SIZE    ERRNO    DELAY\n"
                     "---------------- -------- --- -------- -------- ------ -------- --------",
                     [](const TaskReport& task) {
                         printf("%-16.16s %08x %3d %-8s %08x %6x %8x %8" PRId64 "\n", task.name.c_str(), idOf(task),
                                task.priority, task.stateText, task.stackBase, task.stackSize, task.error,
                                task.ticksLeft);
                     });
}

int w(const char* name, TaskId id)
{
    return listTasks(name, id,
                     "\nNAME                  TID STATUS      DELAY WAITS FOR\n"
                     "---------------- -------- -------- -------- ---------",
                     [](const TaskReport& task) {
                         printf("%-16.16s %08x %-8s %8" PRId64 " %s\n", task.name.c_str(), idOf(task), task.stateText,
                                task.ticksLeft, task.waitsFor.c_str());
                     });
}

int spy(int reportSeconds, int /*samplesPerSecond*/)
{
    if (reportSeconds <= 0)
        return host::fail(EINVAL);
    spyStop();
    spyTask = host::spawn("tSpyTask", kSpyPriority, [reportSeconds, out = ioTaskStdGet(taskIdSelf(), kStdOut)] {
        ioTaskStdSet(taskIdSelf(), kStdOut, out);
        reportUsage(reportSeconds);
    });
    return spyTask != TaskId::none ? kOk : kError;
}

void spyStop()
{
    if (spyTask != TaskId::none)
        taskDelete(std::exchange(spyTask, TaskId::none));
}

int memShow(int level)
{
    const HeapInfo heap = memInfoGet();
    const auto row = [](const char* status, std::uint32_t bytes, std::uint32_t blocks) {
        printf("%-6s %10u %8u %10u\n", status, bytes, blocks, blocks > 0 ? bytes / blocks : 0);
    };
    puts("\nstatus      bytes   blocks  avg block\n------ ---------- -------- ----------");
    row("free", heap.bytesFree, heap.blocksFree);
    row("alloc", heap.bytesInUse, heap.blocksInUse);
    if (level >= 1)
        printf("\nLargest free block: %u bytes\n", heap.largestFreeBlock);
    if (level >= 2) {
        const std::vector<TaskReport> tasks = host::reportTasks();
        std::uint32_t stacks = 0;
        for (const TaskReport& task : tasks)
            stacks += task.stackSize;
        printf("Task stacks: %u bytes in %zu tasks\n", stacks, tasks.size());
    }
    return kOk;
}

} // namespace os
