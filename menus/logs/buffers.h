/// The tables behind the menus' logs. One port master creates each, and the others wait for it.
#pragma once

#include <cstddef>

namespace korva::menus {

struct BufferSpec {
    const char* name;
    int capacity = 1;
    bool inNvram = false;
    bool stopWhenFull = false;
    bool global = false; ///< Seen by every partition.
    bool attachOnly = false;
};

/// Returns the table's data; the caller is suspended when it cannot be had. A ring in NVRAM keeps its entries over a
/// restart, if its header fits the table.
void* allocate_buffer(const BufferSpec& layout, std::size_t entrySize, bool ringHeader);

template <typename RingType>
RingType* allocateRing(const BufferSpec& layout)
{
    return static_cast<RingType*>(allocate_buffer(layout, sizeof(typename RingType::Entry), true));
}

/// A table of one record, which is cleared.
template <typename Record>
Record* allocateRecord(const BufferSpec& layout)
{
    auto* record = static_cast<Record*>(allocate_buffer(layout, sizeof(Record), false));
    *record = Record{};
    return record;
}

} // namespace korva::menus
