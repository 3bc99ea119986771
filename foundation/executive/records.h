/// The executive's own records and lists. For its files alone.
#pragma once

#include "foundation/executive/process.h"
#include "foundation/memory/heap.h"
#include "foundation/support/guards.h"
#include "foundation/support/text.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace korva::executive {

/// What every record begins with.
struct Named {
    int partition;
    p2vName name;
    char text[kNameTextSize];
};

struct p2vProc : Named {
    int mode;
    int priority;
    std::uint32_t stacks;
    std::uint32_t modeBits;
    os::TaskId task; ///< `none` until it is started.
    os::TaskId parentTask;
    StartArguments arguments;
    ProcessEntry* entry;
};

struct p2vXch : Named {
    std::uint32_t flags;
    int depth;
    os::MsgQId queue;
};

struct p2vSem : Named {
    int initialCount;
    std::uint32_t flags;
    os::TaskId holder; ///< For the listing only.
    os::SemId semaphore;
};

/// The records of one kind, oldest first. A record that was looked up stays valid only while preemption is off.
template <typename Id, typename Record>
class RecordList {
public:
    struct Lock : HoldingUndisturbed {
        explicit Lock(const RecordList& list) : HoldingUndisturbed(list.mutex_) {}
    };

    bool open()
    {
        mutex_ = os::semMCreate();
        return mutex_ != os::SemId::none;
    }

    /// Forgets the records without freeing them, since their tasks may still run.
    void close()
    {
        os::semDelete(std::exchange(mutex_, os::SemId::none));
        records_.clear();
        ids_.clear();
    }

    [[nodiscard]] os::SemId mutex() const { return mutex_; }
    static Id idOf(const Record& record) { return Id{toAddress(&record)}; }

    /// Lists a copy of the record, under the name and in the partition. Null when memory is exhausted.
    Record* add(const Record& contents, p2vName name, int partition)
    {
        Record* record = makeOnHeap<Record>(contents).release();
        if (!record)
            return nullptr;
        record->partition = partition;
        record->name = name;
        p2vDecodeName(name, record->text, partition);

        const Lock lock(*this);
        const InterruptsOff unobserved;
        records_.push_back(record);
        ids_.insert(idOf(*record));
        return record;
    }

    void remove(Record& record)
    {
        const Lock lock(*this);
        const InterruptsOff unobserved;
        std::erase(records_, &record);
        ids_.erase(idOf(record));
        korva::free(&record);
    }

    [[nodiscard]] Record* find(Id id) const { return ids_.contains(id) ? fromAddress<Record>(number(id)) : nullptr; }

    [[nodiscard]] Record* findNewest(p2vName name, int partition) const
    {
        const auto found = std::find_if(records_.rbegin(), records_.rend(), [&](const Record* record) {
            return record->name == name && record->partition == partition;
        });
        return found == records_.rend() ? nullptr : *found;
    }

    [[nodiscard]] const char* textOfNewest(p2vName name, int partition) const
    {
        const PreemptionOff stable;
        const Record* record = findNewest(name, partition);
        return record ? record->text : nullptr;
    }

    [[nodiscard]] const std::vector<Record*>& all() const { return records_; }

    /// Copies, for a walk that prints or waits on its way.
    [[nodiscard]] std::vector<std::pair<Id, Record>> snapshot() const
    {
        const Lock lock(*this);
        std::vector<std::pair<Id, Record>> copies;
        copies.reserve(records_.size());
        for (const Record* record : records_)
            copies.emplace_back(idOf(*record), *record);
        return copies;
    }

private:
    os::SemId mutex_{};
    std::vector<Record*> records_;
    std::unordered_set<Id> ids_;
};

using ProcessList = RecordList<Pid, p2vProc>;
using ExchangeList = RecordList<Xid, p2vXch>;
using SemaphoreList = RecordList<Sid, p2vSem>;

extern ProcessList procList;
extern ExchangeList xchList;
extern SemaphoreList semList;

/// The process that runs as the task, or null.
p2vProc* processOfTask(os::TaskId task);
/// `none` is the caller. Null when there is no such process.
p2vProc* processOrCaller(Pid pid);
/// Drops what the executive keeps for a task that is being deleted.
void forgetTask(os::TaskId task);
void forgetAllTasks();
void forgetModeBits(os::TaskId task);

bool createOverrideLock();
void deleteOverrideLock();

// These do nothing in a single-partition configuration. Entering fails, after a failure request, when the directory
// is full.
[[nodiscard]] bool enterInDirectory(const p2vProc& process);
[[nodiscard]] bool enterInDirectory(const p2vXch& exchange);
void removeFromDirectory(const p2vProc& process);
void removeFromDirectory(const p2vXch& exchange);

constexpr int kHighestPriority = 255;

constexpr int kernelPriority(int processPriority)
{
    return kHighestPriority - processPriority;
}

/// An executive time-out, in which 0 means no limit, as the kernel takes it.
inline int kernelTimeout(std::uint32_t ticks)
{
    return ticks == kNoTimeLimit ? os::kWaitForever : static_cast<int>(ticks);
}

} // namespace korva::executive
