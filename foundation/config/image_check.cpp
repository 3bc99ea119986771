#include "foundation/config/image_check.h"

#include "foundation/config/config_memory.h"
#include "foundation/database/table_data.h"
#include "foundation/database/tree.h"
#include "foundation/support/text.h"
#include "os/memory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace korva {

namespace {

using Bytes = std::span<const std::uint8_t>;

bool overlap(Bytes one, Bytes other)
{
    return !one.empty() && !other.empty() && one.data() < other.data() + other.size() &&
           other.data() < one.data() + one.size();
}

/// Bytes of the image, and the address by which their links know the first of them. What lies in a hole belongs to
/// another part of the image.
struct Area {
    Bytes bytes;
    std::uint32_t origin;
    std::span<const Bytes> holes = {};

    /// Empty when the range does not lie wholly in the area; a range of no bytes may lie at its end.
    [[nodiscard]] std::optional<Bytes> range(std::uint32_t address, std::uint64_t length) const
    {
        if (address < origin || address - origin + length > bytes.size())
            return std::nullopt;
        const Bytes found = bytes.subspan(address - origin, length);
        if (std::ranges::any_of(holes, [&](Bytes hole) { return overlap(hole, found); }))
            return std::nullopt;
        return found;
    }

    template <typename Record>
    [[nodiscard]] const Record* at(std::uint32_t address) const
    {
        const auto found = range(address, sizeof(Record));
        return found ? reinterpret_cast<const Record*>(found->data()) : nullptr;
    }

    [[nodiscard]] Area from(std::size_t offset) const
    {
        return {bytes.subspan(offset), static_cast<std::uint32_t>(origin + offset), holes};
    }
};

/// Everything of the image that the database reads or writes: identifiers, record definitions and data. Where two
/// share a byte, a write to one changes the other.
class Layout {
public:
    void add(Bytes part) { parts_.push_back(part); }

    [[nodiscard]] bool apart()
    {
        std::ranges::sort(parts_, {}, [](Bytes part) { return part.data(); });
        const std::uint8_t* reached = nullptr;
        for (const Bytes part : parts_) {
            if (part.empty())
                continue;
            if (reached && part.data() < reached)
                return false;
            reached = part.data() + part.size();
        }
        return true;
    }

private:
    std::vector<Bytes> parts_;
};

static_assert(start_up_heap::kMostPartitions == kMaxPartitions);

/// What the applications read of a table: its valid records.
start_up_heap::Table readByApplications(int place, const TID& table, Bytes data)
{
    const std::string_view name(table.table_name, strnlen(table.table_name, sizeof table.table_name));
    const std::uint64_t valid = dataSize(table.control, table.valid_records, table.record_size);
    return {place, name, table.record_size,
            data.first(static_cast<std::size_t>(std::min<std::uint64_t>(data.size(), valid)))};
}

/// WIN makes the point tables that it does not keep in the system heap, which may hold less than the controller's RAM.
/// What it holds in all, not what is free now: a configuration takes effect at the next start, and every loader,
/// whenever it runs, gives one image one answer.
std::uint64_t systemHeapBytes()
{
    return os::memInfoGet().bytesTotal;
}

/// The built-in default is told by its name, and has no tables; a configuration with tables may not take the name.
bool takesTheDefaultsName(const HeaderStart& header)
{
    return fieldText(header.cfg_name) == NVRAMDefaultedStr && header.dbase_anchor;
}

/// A built image is told by its static CRC, which guards all of its header but the header CRC, and the load renews
/// that. A backup has only its header CRC, and one whose static CRC still holds has never been loaded.
template <typename Header>
bool crcsHold(const Header& header, ImageKind kind)
{
    return kind == ImageKind::built ||
           (header.end.header_crc == expectedHeaderCrc(header) && header.end.static_crc != expectedStaticCrc(header));
}

template <typename Header>
bool beginsWith(const Area& image, ImageKind kind, ConfigType type)
{
    const auto* header = image.at<Header>(kConfigBase);
    if (!header || !isUsed(header->start))
        return false;
    return kind == ImageKind::built ? header->end.static_crc == expectedStaticCrc(*header)
                                    : header->start.cfg_type == type;
}

struct TreeCheck {
    const Area& area;
    std::uint32_t heapStart;
    ImageKind kind;
    Layout& layout;
    const ImageTableVisitor& visit;
    /// The partition's addresses that loading moves to where it lies, from its `nvram_base` to its `nvram_free`.
    std::uint32_t movedFrom = 0;
    std::uint32_t movedTo = 0;

    /// Data outside configuration memory is never followed, and is forgotten at the next start, unless loading moves
    /// it into configuration memory. In a backup, data in the heap belongs to the last run and is forgotten when it
    /// is restored. Nothing else may lie outside the area.
    [[nodiscard]] bool forgotten(std::uint32_t address, std::uint64_t size) const
    {
        if (address >= movedFrom && address < movedTo)
            return false;
        if (kind == ImageKind::backup && address >= heapStart && inConfigMemory(address))
            return true;
        // Data that is never followed still may not reach into configuration memory, nor past the last address.
        const std::uint64_t end = std::uint64_t{address} + size;
        return end <= std::uint64_t{1} << 32 && (end <= kConfigBase || address >= kConfigEnd);
    }

    /// The database keeps a table's count of records between none and its capacity, and reads no further.
    [[nodiscard]] static bool countsHold(const TID& tid)
    {
        return tid.max_records >= 0 && tid.valid_records >= 0 && tid.valid_records <= tid.max_records;
    }

    [[nodiscard]] bool dataFits(const TID& tid) const
    {
        if (!countsHold(tid))
            return false;
        const std::uint32_t address = tid.db_addr.address();
        const std::uint64_t size = dataSize(tid.control, tid.max_records, tid.record_size);
        if (const auto data = area.range(address, size)) {
            layout.add(*data);
            if (visit)
                visit(tid, *data);
            return true;
        }
        return address == 0 || forgotten(address, size);
    }

    [[nodiscard]] bool definitionFits(const TID& tid) const
    {
        const std::uint32_t address = tid.record_def.address();
        if (const auto* definition = area.at<RecordDefinition>(address)) {
            const auto whole =
                area.range(address, sizeof *definition + definition->elementCount * sizeof(ElementDefinition));
            if (whole)
                layout.add(*whole);
            return whole.has_value();
        }
        return address == 0 || (kind == ImageKind::backup && !inConfigMemory(address));
    }

    /// Whether the tables of the image below `tid` name it as their parent. Those of the heap are not in the image.
    [[nodiscard]] bool parentOfItsChildren(const TID& tid) const
    {
        const auto offset = reinterpret_cast<const std::uint8_t*>(&tid) - area.bytes.data();
        const auto address = static_cast<std::uint32_t>(area.origin + offset);
        return std::ranges::all_of(std::array{tid.lesser_node.address(), tid.greater_node.address()}, [&](auto link) {
            const TID* child = area.at<TID>(link);
            return !child || child->parent_node.address() == address;
        });
    }

    ImageFault operator()(const HeaderStart& header) const
    {
        static constexpr TID kUnsavedTable{};
        // Tables of the heap are made below those of the configuration, so a root is always in the image, and the
        // root is below no other table.
        const std::uint32_t root = header.dbase_anchor.address();
        if (const TID* top = area.at<TID>(root); root != 0 && (!top || top->parent_node))
            return ImageFault::badTree;
        // The heap's tables lie behind the image, but still in configuration memory; nothing of a backup lies outside.
        const auto locate = [&](std::uint32_t address) {
            const bool unsaved =
                kind == ImageKind::backup && address >= heapStart && inConfigMemory(address, sizeof(TID));
            return unsaved ? &kUnsavedTable : area.at<TID>(address);
        };
        bool tablesFit = true;
        bool parentsHold = true;
        const bool linked = walkLinks(root, locate, TreeOrder::parentFirst, [&](const TID& tid) {
            if (&tid == &kUnsavedTable)
                return;
            layout.add({reinterpret_cast<const std::uint8_t*>(&tid), sizeof tid});
            // No walk climbs by the parent links, but a table that names another parent is not of this tree.
            parentsHold = parentsHold && parentOfItsChildren(tid);
            tablesFit = dataFits(tid) && definitionFits(tid) && tablesFit;
        });
        if (!linked || !parentsHold)
            return ImageFault::badTree;
        return tablesFit ? ImageFault::none : ImageFault::badTable;
    }
};

/// The table that the database finds by that name in a tree of the image, as it searches: in upper case, down the
/// links by the order of the names as they stand. A table off that way, or of a name in lower case, is never found.
const TID* findByName(const Area& area, std::uint32_t root, std::string_view name)
{
    const std::string wanted = upperCase(name);
    std::array<char, sizeof TID::table_name> key{};
    std::ranges::copy(std::string_view(wanted).substr(0, key.size()), key.begin());
    // The tree has been walked, so its links run in no circle.
    for (const TID* node = area.at<TID>(root); node;) {
        const int order = std::strncmp(key.data(), node->table_name, key.size());
        if (order == 0)
            return node;
        node = area.at<TID>((order < 0 ? node->lesser_node : node->greater_node).address());
    }
    return nullptr;
}

/// Gives what counts the heap the tables of a tree that the applications will find.
void countFound(start_up_heap::Needs& needs, int place, const Area& area, std::uint32_t root)
{
    for (const char* name : start_up_heap::kTablesRead) {
        const TID* table = findByName(area, root, name);
        if (!table)
            continue;
        const auto data =
            area.range(table->db_addr.address(), dataSize(table->control, table->max_records, table->record_size));
        needs.add(readByApplications(place, *table, data.value_or(Bytes{})));
    }
}

/// The filled slots, in their order: empty ones take no partition number.
std::vector<const PartitionSlot*> filledSlots(const multinode_nvhead& global)
{
    std::vector<const PartitionSlot*> filled;
    for (const PartitionSlot& slot : global.partitions)
        if (slot.node_anchor)
            filled.push_back(&slot);
    return filled;
}

/// Loading a built image counts the filled slots itself. A backup is taken as it is, so its count must be that of the
/// partitions that were kept when it was loaded.
bool countAgrees(const multinode_nvhead& global, std::size_t filled, ImageKind kind)
{
    const auto kept = std::min<std::size_t>(filled, kMaxPartitions);
    return filled > 0 && (kind == ImageKind::built || global.start.partition_count == kept);
}

/// Each partition that the controller takes, as its bytes, or nothing when one lies astray. `body` is the
/// configuration behind the global header.
std::optional<std::vector<Bytes>> placePartitions(const Area& body, const multinode_nvhead& global, ImageKind kind)
{
    const std::vector<const PartitionSlot*> filled = filledSlots(global);
    if (!countAgrees(global, filled.size(), kind))
        return std::nullopt;
    std::vector<Bytes> placed;
    for (const PartitionSlot* slot : std::span(filled).first(std::min<std::size_t>(filled.size(), kMaxPartitions))) {
        const std::uint32_t place = slot->node_anchor.address();
        const auto* header = body.at<nvhead>(place);
        if (!header || !isUsed(header->start))
            return std::nullopt;
        // A backup's partitions were moved to where they lie, and their headers' CRCs renewed.
        if (kind == ImageKind::backup &&
            (header->start.nvram_base != place || header->end.header_crc != expectedHeaderCrc(*header)))
            return std::nullopt;

        const HeaderStart& start = header->start;
        const std::uint32_t size = start.nvram_free - start.nvram_base;
        const auto bytes = body.range(place, size);
        if (start.nvram_free < start.nvram_base || size < sizeof *header || !bytes)
            return std::nullopt;
        if (std::ranges::any_of(placed, [&](Bytes other) { return overlap(other, *bytes); }))
            return std::nullopt;
        placed.push_back(*bytes);
    }
    return placed;
}

/// A table is created below another, so the applications cannot create their own in a tree without a root.
bool everyTreeHasARoot(const multinode_nvhead& global, std::span<const Bytes> placed)
{
    return global.start.dbase_anchor && std::ranges::all_of(placed, [](Bytes bytes) {
               return reinterpret_cast<const nvhead*>(bytes.data())->start.dbase_anchor != nullptr;
           });
}

ImageFault checkPartitions(const Area& body, const multinode_nvhead& global, ImageKind kind, Layout& layout,
                           const ImageTableVisitor& visit, start_up_heap::Needs& needs)
{
    const auto placed = placePartitions(body, global, kind);
    if (!placed)
        return ImageFault::badPartition;
    if (!everyTreeHasARoot(global, *placed))
        return ImageFault::badTree;

    for (std::size_t index = 0; index < placed->size(); ++index) {
        const Bytes bytes = (*placed)[index];
        const auto& header = *reinterpret_cast<const nvhead*>(bytes.data());
        const HeaderStart& start = header.start;
        const Area tables = Area{bytes, start.nvram_base}.from(sizeof header);
        const bool moves = kind == ImageKind::built;
        const TreeCheck check{tables,
                              global.start.nvram_free,
                              kind,
                              layout,
                              visit,
                              moves ? start.nvram_base.value() : 0,
                              moves ? start.nvram_free.value() : 0};
        if (const ImageFault fault = check(start); fault != ImageFault::none)
            return fault;
        countFound(needs, static_cast<int>(index), tables, start.dbase_anchor.address());
    }
    // The global tables are those of the body that lie in no partition.
    const Area globalTables{body.bytes, body.origin, *placed};
    if (const ImageFault fault = TreeCheck{globalTables, global.start.nvram_free, kind, layout, visit}(global.start);
        fault != ImageFault::none)
        return fault;
    countFound(needs, start_up_heap::kGlobalArea, globalTables, global.start.dbase_anchor.address());
    return ImageFault::none;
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
    const bool crcs = single ? crcsHold(*whole.at<nvhead>(kConfigBase), kind)
                             : crcsHold(*whole.at<multinode_nvhead>(kConfigBase), kind);
    // The header names its own place: a single partition by its base, which is never relocated, and the global header
    // by the base of the global area, where a panic marks it.
    if (!crcs || (single ? header.nvram_base : header.eprom_base) != kConfigBase || takesTheDefaultsName(header))
        return ImageFault::badHeader;

    const std::size_t headerSize = single ? sizeof(nvhead) : sizeof(multinode_nvhead);
    const std::uint32_t size = header.nvram_free - kConfigBase;
    if (!isHeapStart(header.nvram_free) || kNvHeapEnd - header.nvram_free < kLeastNvHeap || size < headerSize ||
        size > image.size() || !inConfigMemory(kConfigBase, image.size()))
        return ImageFault::badSize;

    const Area body = Area{image.first(size), kConfigBase}.from(headerSize);
    Layout layout;
    start_up_heap::Needs needs;
    const ImageFault fault =
        single ? TreeCheck{body, header.nvram_free, kind, layout, visit}(header)
               : checkPartitions(body, *whole.at<multinode_nvhead>(kConfigBase), kind, layout, visit, needs);
    if (fault != ImageFault::none)
        return fault;
    if (single)
        countFound(needs, 0, body, header.dbase_anchor.address());
    if (!layout.apart())
        return ImageFault::badTable;
    // The applications make in the heap what the tables ask for, besides what the module needs whatever they say.
    const auto made = needs.bytes(systemHeapBytes());
    return !made || kNvHeapEnd - header.nvram_free < kLeastNvHeap + *made ? ImageFault::badSize : ImageFault::none;
}

} // namespace korva
