/*
 * Prints tables of the executive's processes, exchanges and semaphores, and a statistic of how
 * task ids spread over hash buckets. Each listing walks what `snapshot` returns and takes no lock
 * of its own while it prints. Task states and queue counts are asked of the kernel row by row, so
 * they can be newer than the record beside them, and the task or queue may be gone by then. The
 * filtered listings print their rows through the same helpers as the full ones.
 */
#include "foundation/executive/listings.h"

#include "foundation/executive/records.h"
#include "os/io.h"
#include "os/show.h"

#include <map>

namespace korva {

using namespace executive;

namespace {

constexpr int kHashBuckets = 997;

void printProcessHeader()
{
    os::puts("\n                                     Vxworks Process List");
    os::puts("   NAME        PRIO    STKSZ      PID      MODE    TID      PARENT TID   STATE");
    os::puts("-------------- ----- --------- ---------   ----  ---------  ----------   -----");
}

void printProcess(Pid pid, const p2vProc& process, bool detailed)
{
    // The state text starts out empty, so a process without a task, or with one the kernel no
    // longer knows, still gets its row. `started` then keeps the detailed display from asking for
    // that task.
    os::TaskInfo task{.stateText = ""};
    const bool started = process.task != os::TaskId::none && os::taskInfoGet(process.task, &task) == os::kOk;
    os::printf(" %-12s  %3d   %08x  %08x     %02x    %08x   %08x    %.7s\n", process.text, process.priority,
               process.stacks, number(pid), process.modeBits, number(process.task), number(process.parentTask),
               task.stateText);
    if (detailed && started)
        os::taskShow(process.task);
}

void printExchangeHeader()
{
    os::puts("\n                VxWorks Exchange List");
    os::puts("   NAME           PROP     QMAX     XID      VXMSGQ   QUEUED PROCESSES");
    os::puts("-------------- ---------- ------ ---------- --------- ------ ---------");
}

void printExchange(Xid xid, const p2vXch& exchange, int level)
{
    // Zeroed because the result of the kernel call is not tested: a queue deleted since the
    // snapshot shows 0 messages and 0 waiting tasks.
    os::MsgQInfo queue{};
    os::msgQInfoGet(exchange.queue, &queue);
    os::printf(" %-12s   %08x   %4d   %08x   %08x  %4d %4d\n", exchange.text, exchange.flags, exchange.depth,
               number(xid), number(exchange.queue), queue.messages, queue.waitingTasks);
    if (level != 0)
        os::msgQShow(exchange.queue, level);
}

template <typename Matches>
int showExchanges(int level, Matches matches)
{
    bool any = false;
    for (const auto& [xid, exchange] : xchList.snapshot()) {
        if (!matches(xid, exchange))
            continue;
        // `std::exchange` hands back the old value, so the header appears once, before the first
        // match, and not at all when nothing matches.
        if (!std::exchange(any, true))
            printExchangeHeader();
        printExchange(xid, exchange, level);
    }
    // An empty list ends here too, even when all exchanges were asked for. Finding nothing still
    // returns 0.
    if (!any)
        os::puts("Invalid exchange ID or name");
    return 0;
}

// Every text begins with the empty text, so without this check an empty name would list
// everything. It also stops a null pointer before `starts_with` reads it.
bool refuseEmpty(const char* text)
{
    const bool empty = !text || *text == '\0';
    if (empty)
        os::puts("");
    return empty;
}

} // namespace

int p2vProcShow()
{
    printProcessHeader();
    for (const auto& [pid, process] : procList.snapshot())
        printProcess(pid, process, false);
    return 0;
}

int showPsosProc()
{
    return p2vProcShow();
}

int p2vProcShow2(Pid wanted)
{
    printProcessHeader();
    for (const auto& [pid, process] : procList.snapshot()) {
        if (wanted == Pid::none || pid == wanted)
            printProcess(pid, process, true);
    }
    return 0;
}

int p2vProcShow3(const char* text)
{
    if (refuseEmpty(text))
        return -1;
    bool any = false;
    for (const auto& [pid, process] : procList.snapshot()) {
        // Compares from the first character of the text as the record stores it: `RO` finds
        // `ROOT`, `OOT` does not.
        if (!fieldText(process.text).starts_with(text))
            continue;
        if (!std::exchange(any, true))
            printProcessHeader();
        printProcess(pid, process, true);
    }
    if (!any)
        os::puts("Invalid process ID or name");
    os::puts("");
    return 0;
}

int p2vXchShow2(Xid wanted, int level)
{
    return showExchanges(level, [=](Xid xid, const p2vXch&) { return wanted == Xid::none || xid == wanted; });
}

int p2vXchShow3(const char* text, int level)
{
    if (refuseEmpty(text))
        return -1;
    return showExchanges(level,
                         [=](Xid, const p2vXch& exchange) { return fieldText(exchange.text).starts_with(text); });
}

int showPsosXchg()
{
    return p2vXchShow2(Xid::none, 0);
}

int p2vSemShow()
{
    os::puts("\n            PSOS Semaphore List");
    os::puts("   NAME         SID      FLAGS    COUNT    VXSEM-State");
    os::puts("------------  --------  --------  -----  ---------------");
    for (const auto& [sid, record] : semList.snapshot()) {
        // Judged by the holder in the record, not by asking the kernel. The count printed below is
        // likewise the initial one, not the current one.
        const bool taken = record.holder != os::TaskId::none;
        os::printf("%-13.13s  %08x  %08x  %5d  %08x-%-6.6s\n", record.text, number(sid), record.flags,
                   record.initialCount, number(record.semaphore), taken ? "taken" : "free");
        if (taken)
            os::taskTrace(record.holder);
    }
    return 0;
}

int showPsosSema()
{
    return p2vSemShow();
}

void PrintProcListHashTable()
{
    // Worked out afresh from the task ids; no hash table is read. Ids 3 and 1000 both fall into
    // bucket 3, since 1000 % 997 is 3. The map keeps the buckets in ascending order for printing.
    std::map<int, std::string> buckets;
    int entries = 0;
    for (const auto& [pid, process] : procList.snapshot()) {
        // Without a task there is no id to hash. Such a process is left out of `entries` as well,
        // so the totals agree.
        if (process.task == os::TaskId::none)
            continue;
        std::string& names = buckets[static_cast<int>(number(process.task) % kHashBuckets)];
        names.append(names.empty() ? "" : ", ").append(process.text);
        ++entries;
    }

    int used = 0;
    for (const auto& [index, names] : buckets)
        os::printf("%3d) hashId:%3d %s\n", ++used, index, names.c_str());
    // Ten processes in eight buckets give 2 collisions and 100 - 800 / 10 = 20%. The division
    // truncates, so three processes in two buckets give 100 - 66 = 34%. The test on `entries`
    // avoids a division by zero.
    os::printf("\ntotalHash:%d of %d: totalProcesses:%d == %d Collisions (%d%%)\n", used, kHashBuckets, entries,
               entries - used, entries > 0 ? 100 - used * 100 / entries : 0);
}

} // namespace korva
