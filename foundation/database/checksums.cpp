#include "foundation/database/checksums.h"

#include "foundation/config/config_memory.h"
#include "foundation/config/partitions.h"
#include "foundation/database/images.h"
#include "foundation/database/table_data.h"
#include "foundation/support/guards.h"

#include <algorithm>
#include <numeric>

namespace korva {

std::uint16_t tvx_checksum(const void* data, std::uint32_t length)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return static_cast<std::uint16_t>(std::accumulate(bytes, bytes + length, 0U));
}

bool hasConfigurationChecksum(const TID& tid)
{
    return tid.control & TBL_CSUM_CALCULATED && J581_DataTblSize(&tid) > 0;
}

std::uint16_t expectedTidChecksum(const TID& tid)
{
    return tvx_checksum(&tid, sizeof tid - sizeof tid.tid_checksum);
}

std::uint16_t expectedDataChecksum(const TID& tid)
{
    const auto data = storedData(tid);
    const std::uint64_t covered = hasConfigurationChecksum(tid)
                                      ? J581_DataTblSize(&tid)
                                      : dataSize(tid.control, tid.valid_records, tid.record_size);
    return tvx_checksum(data.data(), std::min<std::uint64_t>(covered, data.size()));
}

void renewTidChecksum(TID& tid)
{
    tid.tid_checksum = expectedTidChecksum(tid);
}

void renewChecksums(TID& tid)
{
    if (tid.control & CHECKSUM_FLAG || hasConfigurationChecksum(tid))
        tid.tbl_checksum = expectedDataChecksum(tid);
    renewTidChecksum(tid);
}

db_status verify_table(TID* tid)
{
    const db_status locks =
        (tid->control & READ_ONLY_FLAG ? DB_READ_ONLY : 0) | (tid->control & EXCLUSIVE_FLAG ? DB_EXCLUSIVE : 0);
    if (locks != DB_OK || !(tid->control & CHECKSUM_FLAG))
        return locks;
    if (lacksGlobalArea(tid->control))
        return DB_EXCLUSIVE;

    const PreemptionOff exclusive;
    const std::uint16_t stored = tid->tbl_checksum;
    renewChecksums(*tid);
    return tid->tbl_checksum == stored ? DB_OK : DB_BAD_CHECKSUM;
}

int J581_UpdateTblCSums(TID* tid)
{
    tid->tbl_checksum = expectedDataChecksum(*tid);
    renewTidChecksum(*tid);
    return 0;
}

int J581_DataTblSize(const TID* tid)
{
    if (toAddress(tid) > baseHeader().nvram_free)
        return cfg_IsSingleNode ? kRunTimeTable : kRunTimeTableOfPartitions;
    if (tid->control & USE_DATA_IN_NVRAM)
        return kDataStaysInNvram;
    if (tid->max_records <= 0 || tid->record_size == 0)
        return kNoData;
    if (tid->db_addr.address() < kConfigBase)
        return kDataBelowConfiguration;
    const std::uint64_t size = dataSize(tid->control, tid->max_records, tid->record_size);
    return inConfigMemory(tid->db_addr.address(), size) ? static_cast<int>(size) : kDataBeyondConfiguration;
}

} // namespace korva
