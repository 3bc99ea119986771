#include "installer/text_tables.h"

#include "foundation/support/text.h"

#include <algorithm>

// Defined by payload.S.
extern "C" {
extern const std::uint8_t ManifestTableStart[], ManifestTableEnd[];
extern const std::uint8_t VxWorksTableStart[], VxWorksTableEnd[];
extern const std::uint8_t ApplOutTableStart[], ApplOutTableEnd[];
extern const std::uint8_t HspTableStart[], HspTableEnd[];
extern const std::uint32_t VxWorksTableSize, ApplOutTableSize, HspTableSize;
}

namespace korva {

std::array<TextTableEntry, 4> textTable{{
    {"Manifest", ManifestTableStart, ManifestTableEnd, 0},
    {"VxWorks", VxWorksTableStart, VxWorksTableEnd, VxWorksTableSize},
    {"ApplOut", ApplOutTableStart, ApplOutTableEnd, ApplOutTableSize},
    {"Hsp", HspTableStart, HspTableEnd, HspTableSize},
}};

int korvaTextTableInit()
{
    for (TextTableEntry& row : textTable) {
        if (row.size == 0)
            row.size = row.end - row.start;
    }
    return 0;
}

int korvaTextTableInfoGet(const char* name, const std::uint8_t** start, std::uint32_t* size)
{
    const auto row = std::ranges::find_if(textTable, [&](const auto& each) { return fieldText(each.name) == name; });
    if (row == textTable.end())
        return -1;
    *start = row->start;
    *size = row->size;
    return 0;
}

std::optional<std::span<const std::uint8_t>> textTableBytes(const char* name)
{
    const std::uint8_t* start = nullptr;
    std::uint32_t size = 0;
    if (korvaTextTableInfoGet(name, &start, &size) != 0 || static_cast<std::int32_t>(size) < 0)
        return std::nullopt;
    return std::span(start, size);
}

} // namespace korva
