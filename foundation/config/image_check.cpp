#include "foundation/config/image_check.h"

#include "foundation/config/config_memory.h"
#include "foundation/database/table_data.h"
#include "foundation/database/tree.h"

#include <algorithm>
#include <array>
#include <vector>

namespace korva {

namespace {

/// Bytes of the image, and the address by which their links know the first of them.
struct Area {
    std::span<const std::uint8_t> bytes;
    std::uint32_t origin;

    [[nodiscard]] bool holds(std::uint32_t address, std::uint64_t length) const
    {
        return address >= origin && address - origin + length <= bytes.size();
    }

    template <typename Record>
    [[nodiscard]] const Record* at(std::uint32_t address) const
    {
        return holds(address, sizeof(Record)) ? reinterpret_cast<const Record*>(&bytes[address - origin]) : nullptr;
    }

    [[nodiscard]] Area from(std::size_t offset) const
    {
        return {bytes.subspan(offset), static_cast<std::uint32_t>(origin + offset)};
    }
};

template <typename Header>
bool beginsWith(const Area& image, ImageKind kind, ConfigType type)
{
    const auto* header = image.at<Header>(kConfigBase);
    if (!header || !isUsed(header->start))
        return false;
    return kind == ImageKind::built ? header->end.static_crc == expectedStaticCrc(*header)
                                    : header->start.cfg_type == type;
}

bool dataFits(const Area& area, const TID& tid)
{
    const std::uint32_t address = tid.db_addr.address();
    const std::uint64_t size = dataSize(tid.control, tid.max_records, tid.record_size);
    if (area.holds(address, 1))
        return area.holds(address, size);
    // Data outside configuration memory is forgotten, never followed.
    return !inConfigMemory(address) || inConfigMemory(address, size);
}

bool definitionFits(const Area& area, const TID& tid, ImageKind kind)
{
    const std::uint32_t address = tid.record_def.address();
    if (const auto* definition = area.at<RecordDefinition>(address))
        return area.holds(address, sizeof *definition + definition->elementCount * sizeof(ElementDefinition));
    return address == 0 || (kind == ImageKind::backup && !inConfigMemory(address));
}

/// Whether the tables of the image below `tid` name it as their parent. Those of the heap are not in the image.
bool parentOfItsChildren(const Area& area, const TID& tid)
{
    const auto offset = reinterpret_cast<const std::uint8_t*>(&tid) - area.bytes.data();
    const auto address = static_cast<std::uint32_t>(area.origin + offset);
    return std::ranges::all_of(std::array{tid.lesser_node.address(), tid.greater_node.address()}, [&](auto link) {
        const TID* child = area.at<TID>(link);
        return !child || child->parent_node.address() == address;
    });
}

/// `area` begins behind the header. `heapStart` is that of the whole configuration.
ImageFault checkTree(const Area& area, const HeaderStart& header, std::uint32_t heapStart, ImageKind kind,
                     const ImageTableVisitor& visit)
{
    static constexpr TID kUnsavedTable{};
    // Tables of the heap are made below those of the configuration, so a root is always in the image.
    const std::uint32_t root = header.dbase_anchor.address();
    if (root != 0 && !area.at<TID>(root))
        return ImageFault::badTree;
    // The heap's tables lie behind the image, but still in configuration memory; nothing of a backup lies outside it.
    const auto locate = [&](std::uint32_t address) {
        const bool unsaved = kind == ImageKind::backup && address >= heapStart && inConfigMemory(address, sizeof(TID));
        return unsaved ? &kUnsavedTable : area.at<TID>(address);
    };
    bool tablesFit = true;
    bool parentsHold = true;
    const bool linked = walkLinks(root, locate, TreeOrder::parentFirst, [&](const TID& tid) {
        // No walk climbs by the parent links, but a table that names another parent is not of this tree.
        parentsHold = parentsHold && (&tid == &kUnsavedTable || parentOfItsChildren(area, tid));
        tablesFit = tablesFit && dataFits(area, tid) && definitionFits(area, tid, kind);
        const std::uint64_t size = dataSize(tid.control, tid.max_records, tid.record_size);
        if (visit && area.holds(tid.db_addr.address(), size))
            visit(tid, area.bytes.subspan(tid.db_addr.address() - area.origin, size));
    });
    if (!linked || !parentsHold)
        return ImageFault::badTree;
    return tablesFit ? ImageFault::none : ImageFault::badTable;
}

/// `body` is the configuration behind the global header.
ImageFault checkPartitions(const Area& body, const multinode_nvhead& global, ImageKind kind,
                           const ImageTableVisitor& visit)
{
    std::vector<std::span<const std::uint8_t>> seen;
    for (const PartitionSlot& slot : global.partitions) {
        const std::uint32_t place = slot.node_anchor.address();
        if (place == 0 || seen.size() == kMaxPartitions)
            continue;
        const auto* header = body.at<nvhead>(place);
        if (!header || (kind == ImageKind::backup && header->start.nvram_base != place))
            return ImageFault::badPartition;

        const HeaderStart& start = header->start;
        const std::uint32_t size = start.nvram_free - start.nvram_base;
        if (start.nvram_free < start.nvram_base || size < sizeof *header || !body.holds(place, size))
            return ImageFault::badPartition;
        const auto bytes = body.bytes.subspan(place - body.origin, size);
        const auto overlaps = [&](auto other) { return other.begin() < bytes.end() && bytes.begin() < other.end(); };
        if (std::ranges::any_of(seen, overlaps))
            return ImageFault::badPartition;
        seen.push_back(bytes);

        const Area tables = Area{bytes, start.nvram_base}.from(sizeof *header);
        const ImageFault fault = checkTree(tables, start, global.start.nvram_free, kind, visit);
        if (fault != ImageFault::none)
            return fault;
    }
    return seen.empty() ? ImageFault::badPartition : ImageFault::none;
}

} // namespace

std::optional<ConfigType> imageType(std::span<const std::uint8_t> image, ImageKind kind)
{
    if (beginsWith<nvhead>({image, kConfigBase}, kind, ConfigType::singlePartition))
        return ConfigType::singlePartition;
    if (beginsWith<multinode_nvhead>({image, kConfigBase}, kind, ConfigType::multiPartition))
        return ConfigType::multiPartition;
    return std::nullopt;
}

ImageFault checkConfigImage(std::span<const std::uint8_t> image, ImageKind kind, const ImageTableVisitor& visit)
{
    const auto type = imageType(image, kind);
    if (!type)
        return ImageFault::badHeader;
    const bool single = type == ConfigType::singlePartition;
    const Area whole{image, kConfigBase};
    const HeaderStart& header = *whole.at<HeaderStart>(kConfigBase);
    // A single partition is never relocated, and its base is what leads applications to the header.
    if (single && header.nvram_base != kConfigBase)
        return ImageFault::badHeader;

    const std::size_t headerSize = single ? sizeof(nvhead) : sizeof(multinode_nvhead);
    const std::uint32_t size = header.nvram_free - kConfigBase;
    if (!isHeapStart(header.nvram_free) || size < headerSize || size > image.size() ||
        !inConfigMemory(kConfigBase, image.size()))
        return ImageFault::badSize;

    const Area body = Area{image.first(size), kConfigBase}.from(headerSize);
    const ImageFault fault = checkTree(body, header, header.nvram_free, kind, visit);
    if (single || fault != ImageFault::none)
        return fault;
    return checkPartitions(body, *whole.at<multinode_nvhead>(kConfigBase), kind, visit);
}

} // namespace korva
