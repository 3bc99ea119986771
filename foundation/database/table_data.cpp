#include "foundation/database/table_data.h"

#include "foundation/config/config_memory.h"
#include "foundation/config/ram_copies.h"
#include "foundation/database/checksums.h"
#include "foundation/support/guards.h"

#include <algorithm>
#include <map>

namespace korva {

namespace {

/// The size of each area outside configuration memory that a table was given in this run, by its address.
std::map<std::uint32_t, std::uint64_t> admitted;

bool usable(std::uint32_t address, std::uint64_t length)
{
    if (inConfigMemory(address))
        return inConfigMemory(address, length);
    const PreemptionOff exclusive;
    const auto area = admitted.find(address);
    return area != admitted.end() && length <= area->second;
}

void admit(std::uint32_t address, std::uint64_t length)
{
    if (address != 0 && !inConfigMemory(address))
        admitted[address] = std::max(admitted[address], length);
}

} // namespace

void admitAddresses(const TID& tid)
{
    const PreemptionOff exclusive;
    admit(tid.db_addr.address(), dataSize(tid.control, tid.max_records, tid.record_size));
    if (tid.record_def)
        admit(tid.record_def.address(), sizeof(RecordDefinition) + elementsOf(*tid.record_def).size_bytes());
}

std::span<std::uint8_t> storedData(const TID& tid)
{
    const std::uint64_t size = dataSize(tid.control, tid.max_records, tid.record_size);
    if (!usable(tid.db_addr.address(), size))
        return {};
    return {tid.db_addr.get(), static_cast<std::size_t>(size)};
}

std::span<std::uint8_t> liveData(const TID& tid)
{
    const auto stored = storedData(tid);
    if (stored.empty() || tid.control & USE_DATA_IN_NVRAM)
        return stored;
    const std::uint32_t address = translateRange(tid.control, tid.db_addr.address(), stored.size());
    return {fromAddress<std::uint8_t>(address), stored.size()};
}

std::span<const ElementDefinition> elementDefinitions(const TID& tid)
{
    const std::uint32_t address = tid.record_def.address();
    if (!usable(address, sizeof(RecordDefinition)))
        return {};
    const auto elements = elementsOf(*tid.record_def);
    if (!usable(address, sizeof(RecordDefinition) + elements.size_bytes()))
        return {};
    return elements;
}

void forgetEarlierRun(TID& tid)
{
    const std::uint16_t sumBefore = expectedTidChecksum(tid);
    tid.owner = Pid::none;
    tid.control &= ~(READ_ONLY_FLAG | EXCLUSIVE_FLAG);
    if (!inConfigMemory(tid.record_def.address()))
        tid.record_def = nullptr;
    if (tid.db_addr && !inConfigMemory(tid.db_addr.address())) {
        tid.db_addr = nullptr;
        tid.valid_records = 0;
    }
    // By the difference, so that a damaged identifier does not come to look sound.
    tid.tid_checksum += expectedTidChecksum(tid) - sumBefore;
}

} // namespace korva
