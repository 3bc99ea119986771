#include "foundation/executive/semaphore.h"

#include "foundation/executive/partition.h"
#include "foundation/executive/records.h"

namespace korva {

using namespace executive;

SemaphoreList executive::semList;

p2vStatus sm_create(p2vName name, int count, std::uint32_t flags, Sid* sid)
{
    *sid = Sid::none;
    if (count == 0)
        return p2vStatus::badId;

    const PreemptionOff onlyOne;
    const p2vSem* record = semList.findNewest(name, nodeId_p());
    if (!record) {
        const os::SemId semaphore = os::semCCreate(os::Queueing::priority, count);
        if (semaphore == os::SemId::none)
            return p2vStatus::badId;
        record = semList.add({{}, count, flags, os::TaskId::none, semaphore}, name, nodeId_p());
        if (!record) {
            os::semDelete(semaphore);
            return p2vStatus::failed;
        }
    }
    if (record->initialCount != count)
        return p2vStatus::badId;
    *sid = SemaphoreList::idOf(*record);
    return p2vStatus::ok;
}

p2vStatus sm_ident(p2vName name, Sid* sid)
{
    const PreemptionOff stable;
    const p2vSem* record = semList.findNewest(name, nodeId_p());
    *sid = record ? SemaphoreList::idOf(*record) : Sid::none;
    return record ? p2vStatus::ok : p2vStatus::badId;
}

p2vStatus sm_p(Sid sid, std::uint32_t flags, std::uint32_t timeout)
{
    const PreemptionOff stable;
    p2vSem* record = semList.find(sid);
    if (!record ||
        os::semTake(record->semaphore, flags == kDoNotWait ? os::kNoWait : kernelTimeout(timeout)) != os::kOk)
        return p2vStatus::badId;
    // It may have been deleted between the end of the wait and now.
    if (semList.find(sid))
        record->holder = os::taskIdSelf();
    return p2vStatus::ok;
}

p2vStatus sm_v(Sid sid)
{
    const InterruptsOff stable;
    p2vSem* record = semList.find(sid);
    if (!record)
        return p2vStatus::badId;
    record->holder = os::TaskId::none;
    os::semGive(record->semaphore);
    return p2vStatus::ok;
}

p2vStatus sm_delete(Sid sid)
{
    const PreemptionOff stable;
    p2vSem* record = semList.find(sid);
    if (!record)
        return p2vStatus::badId;
    os::semDelete(record->semaphore);
    semList.remove(*record);
    return p2vStatus::ok;
}

const char* getSmName_p(p2vName name)
{
    return semList.textOfNewest(name, nodeId_p());
}

} // namespace korva
