/// Checked access to configuration memory. Whatever is stored there may come from a file or be damaged, so a stored
/// address becomes a pointer only through these.
#pragma once

#include "foundation/config/headers.h"

#include <cstdint>

namespace korva {

constexpr bool inConfigMemory(std::uint32_t address, std::uint64_t length = 1)
{
    return address >= kConfigBase && address + length <= kConfigEnd;
}

/// The record at that address, or null when it does not lie wholly in configuration memory.
template <typename Record>
Record* configRecord(std::uint32_t address)
{
    return inConfigMemory(address, sizeof(Record)) ? fromAddress<Record>(address) : nullptr;
}

/// What the header at the base begins with, whichever kind it is.
inline HeaderStart& baseHeader()
{
    return *fromAddress<HeaderStart>(kConfigBase);
}

/// Null when the partition list has no header for that partition.
nvhead* partitionHeader(int partition);
/// The caller's partition, as an index into the partition list, and its header.
int ownPartition();
nvhead* ownHeader();
/// Null in a single-partition configuration.
multinode_nvhead* globalHeader();

/// Whether the header carries `NVRAMUsedStr`.
bool isUsed(const HeaderStart& header);
/// Whether the non-volatile heap can begin there: behind a header, and with room for a block.
bool isHeapStart(std::uint32_t address);

/// What the two CRCs of an `nvhead` or a `multinode_nvhead` should be.
template <typename Header>
std::uint32_t expectedStaticCrc(const Header& header)
{
    return crc32(&header, sizeof header - 2 * sizeof(be32));
}

template <typename Header>
std::uint32_t expectedHeaderCrc(const Header& header)
{
    return crc32(&header, sizeof header - sizeof(be32));
}

template <typename Header>
void renewHeaderCrc(Header& header)
{
    header.end.header_crc = expectedHeaderCrc(header);
}

/// Changes a header so that a sound one stays sound, and a damaged one does not come to look sound.
template <typename Header, typename Change>
void changeHeader(Header& header, Change change)
{
    const bool sound = header.end.header_crc == expectedHeaderCrc(header);
    change(header);
    if (sound)
        renewHeaderCrc(header);
}

} // namespace korva
