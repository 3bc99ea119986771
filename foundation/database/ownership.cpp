#include "foundation/database/ownership.h"

#include "foundation/database/checksums.h"
#include "foundation/database/images.h"
#include "foundation/executive/process.h"
#include "foundation/support/guards.h"

namespace korva {

namespace {

/// Lets the table's owner, or anybody when it has none, change its identifier.
template <typename Change>
db_status changeAsOwner(TID& tid, Change change)
{
    const PreemptionOff exclusive;
    if (!actsAsOwner(tid) || lacksGlobalArea(tid.control))
        return DB_REFUSED;
    change();
    renewTidChecksum(tid);
    return DB_OK;
}

std::uint16_t lockBit(std::uint16_t flag)
{
    return flag == READ_ONLY_FLAG || flag == EXCLUSIVE_FLAG ? flag : 0;
}

} // namespace

bool actsAsOwner(const TID& tid)
{
    return tid.owner == Pid::none || tid.owner == ownPid();
}

RecordLimit recordLimit(const TID& tid)
{
    if (actsAsOwner(tid))
        return {tid.max_records, DB_RECORD_RANGE};
    return {tid.valid_records, DB_NOT_VALID};
}

db_status db_access(db_request* request)
{
    const TID& tid = *request->tid;
    if (request->pid == Pid::none)
        request->pid = ownPid();
    if (tid.owner == Pid::none || tid.owner == request->pid)
        return DB_OK;
    if (tid.control & EXCLUSIVE_FLAG)
        return DB_EXCLUSIVE;
    if (tid.control & READ_ONLY_FLAG && request->mode == kDbWrite)
        return DB_READ_ONLY;
    return request->last < static_cast<std::uint32_t>(tid.valid_records) ? DB_OK : DB_NOT_VALID;
}

db_status assign_table(TID* tid, Pid owner)
{
    return changeAsOwner(*tid, [&] {
        tid->owner = owner;
        if (owner == Pid::none)
            tid->control &= ~(READ_ONLY_FLAG | EXCLUSIVE_FLAG);
    });
}

db_status lock_table(TID* tid, std::uint16_t flag)
{
    return changeAsOwner(*tid, [&] {
        tid->owner = ownPid();
        tid->control |= lockBit(flag);
    });
}

db_status unlock_table(TID* tid, std::uint16_t flag)
{
    if (tid->owner == Pid::none)
        return DB_OK;
    return changeAsOwner(*tid, [&] { tid->control &= ~lockBit(flag); });
}

} // namespace korva
