/// What an identifier describes, with its addresses and sizes checked.
#pragma once

#include "foundation/database/tid.h"

#include <cstdint>
#include <span>

namespace korva {

constexpr bool isBitTable(std::uint16_t control)
{
    return (control & kElementKindMask) == BIT_TABLE;
}

/// The partition field of a control word.
constexpr int kPartitionShift = 9;
constexpr int partitionOf(std::uint16_t control)
{
    return (control & kPartitionMask) >> kPartitionShift;
}
constexpr std::uint16_t withPartition(std::uint16_t control, int partition)
{
    return (control & ~kPartitionMask) | (partition << kPartitionShift & kPartitionMask);
}

/// The bytes that so many records (in a bit table: bits) take; none for a negative count.
constexpr std::uint64_t dataSize(std::uint16_t control, std::int32_t records, std::uint32_t recordSize)
{
    const std::uint64_t count = records > 0 ? records : 0;
    return isBitTable(control) ? (count + 7) / 8 : count * recordSize;
}

inline std::span<const ElementDefinition> elementsOf(const RecordDefinition& definition)
{
    return {reinterpret_cast<const ElementDefinition*>(&definition + 1), definition.elementCount};
}

/// The bytes of a record that an element takes.
struct ElementPlace {
    std::uint32_t offset;
    std::uint32_t size;

    static ElementPlace of(const ElementDefinition& element)
    {
        if (element.offset & ElementDefinition::kBitField)
            return {static_cast<std::uint32_t>(element.offset - ElementDefinition::kBitField), sizeof(be32)};
        return {element.offset, static_cast<std::uint16_t>(element.size)};
    }
    [[nodiscard]] std::uint32_t end() const { return offset + size; }
};

/// Vouches for the data and the record definition of a table that is being created. No other address outside
/// configuration memory is ever followed.
void admitAddresses(const TID& tid);

/// The whole data area at `db_addr`. Empty when there is none, or when it may not be followed.
std::span<std::uint8_t> storedData(const TID& tid);
/// The data area that `db_data` uses: in the RAM copy of the configuration if the table has one, else the stored one.
std::span<std::uint8_t> liveData(const TID& tid);
/// Empty when there is no record definition, or when it may not be followed.
std::span<const ElementDefinition> elementDefinitions(const TID& tid);

/// Takes from an identifier what only meant something to an earlier run, or to another controller: its owner and
/// locks, and addresses outside configuration memory. A table that loses its data is left without valid records.
void forgetEarlierRun(TID& tid);

} // namespace korva
