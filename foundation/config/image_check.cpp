#include "foundation/config/image_check.h"

#include "foundation/config/config_memory.h"
#include "foundation/database/table_data.h"
#include "foundation/database/tree.h"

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

/// What the tables of the image ask the applications to make in the heap when they start.
class HeapNeeds {
public:
    void add(const TID& table, Bytes data)
    {
        const std::string_view name(table.table_name, strnlen(table.table_name, sizeof table.table_name));
        const std::uint64_t valid = dataSize(table.control, table.valid_records, table.record_size);
        const Bytes records = data.first(static_cast<std::size_t>(std::min<std::uint64_t>(data.size(), valid)));
        const std::size_t size = table.record_size;
        if (name == "Q935USER")
            users_ += static_cast<std::uint64_t>(std::max<std::int32_t>(table.valid_records, 0));
        else if (name == "Q935MCFG" && size == 10 && records.size() >= size)
            menus_.emplace_back(records.begin(), records.begin() + 10);
        else if (name == "Q935_CFG" && size == start_up_heap::kPortRecord)
            addPorts(records);
        else if ((name == "CFG_WIN" || name == "Q926_WIN") && size == 10 && records.size() >= size)
            options_ |= number(records, 6, 2);
        else if ((name == "CFG_DCA" || name == "Q926_DCA") && size == 64)
            for (std::size_t record = 0; record + size <= records.size(); record += size)
                for (std::size_t type = 0; type < points_.size(); ++type)
                    points_[type] += number(records, record + 4 * type, 4);
    }

    [[nodiscard]] std::uint64_t total() const
    {
        using namespace start_up_heap;
        std::uint64_t total = 0;
        for (const std::vector<std::uint8_t>& record : menus_)
            total += logs(record);
        if (users_ > 0) {
            const std::uint64_t changes = std::min<std::uint64_t>(users_ * kChangeLogEntry, kChangeLogRoom);
            total += 2 * (table(users_ * kPasswordLine + 1) + table(changes + 4));
        }
        for (std::size_t type = 0; type < points_.size(); ++type)
            if ((options_ & kKeepOptions[type]) != 0)
                total += table(points_[type] * kPointRecords[type]);
        return total;
    }

private:
    static std::uint64_t number(Bytes bytes, std::size_t offset, std::size_t size)
    {
        std::uint64_t value = 0;
        for (std::size_t at = offset; at < offset + size; ++at)
            value = value << 8 | bytes[at];
        return value;
    }

    static std::int64_t signed16(Bytes bytes, std::size_t offset)
    {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(number(bytes, offset, 2)));
    }

    static std::uint64_t block(std::uint64_t size)
    {
        return size == 0 ? 0 : (size + start_up_heap::kBlockHeader + 3) / 4 * 4;
    }

    static std::uint64_t table(std::uint64_t dataBytes)
    {
        return block(start_up_heap::kTableIdentifier) + block(dataBytes);
    }

    /// A ring of at least `fewest` entries behind its header.
    static std::uint64_t ring(std::int64_t entries, std::int64_t fewest, std::uint32_t entrySize)
    {
        const auto count =
            static_cast<std::uint64_t>(std::max(entries, fewest)) + start_up_heap::kRingHeader / entrySize + 1;
        return table(count * entrySize);
    }

    /// The first record says how large the logs are, and which of them are kept in NVRAM. The first port that is
    /// enabled may ask for larger SOE and COS rings, as older configurations did.
    [[nodiscard]] std::uint64_t logs(Bytes record) const
    {
        using namespace start_up_heap;
        const std::uint64_t options = number(record, 8, 2);
        const std::int64_t logins = signed16(record, 6);
        std::uint64_t bytes =
            ring(logins, kFewestLogEntries, kLoginEntry) + ring(logins, kFewestLogEntries, kUserEventEntry);
        if ((options & 0x04) != 0)
            bytes += ring(signed16(record, 4), kFewestLogEntries, kLoggerEntry);
        if ((options & 0x01) != 0)
            bytes += ring(std::max(signed16(record, 0), portSoe_), 0, kSoeEntry);
        if ((options & 0x02) != 0)
            bytes += ring(std::max(signed16(record, 2), portCos_), 0, kCosEntry);
        return bytes;
    }

    void addPorts(Bytes records)
    {
        using namespace start_up_heap;
        for (std::size_t record = 0; record + kPortRecord <= records.size(); record += kPortRecord) {
            if (number(records, record + kPortEnabled, 2) == 0)
                continue;
            portSoe_ = std::max(portSoe_, signed16(records, record + kPortSoe));
            portCos_ = std::max(portCos_, signed16(records, record + kPortCos));
            return;
        }
    }

    std::uint64_t users_ = 0;
    std::vector<std::vector<std::uint8_t>> menus_;
    std::int64_t portSoe_ = 0;
    std::int64_t portCos_ = 0;
    std::uint64_t options_ = 0;
    std::array<std::uint64_t, start_up_heap::kPointRecords.size()> points_{};
};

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
                           const ImageTableVisitor& visit)
{
    const auto placed = placePartitions(body, global, kind);
    if (!placed)
        return ImageFault::badPartition;
    if (!everyTreeHasARoot(global, *placed))
        return ImageFault::badTree;

    for (const Bytes bytes : *placed) {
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
    }
    // The global tables are those of the body that lie in no partition.
    const Area globalTables{body.bytes, body.origin, *placed};
    return TreeCheck{globalTables, global.start.nvram_free, kind, layout, visit}(global.start);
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
    if (!crcs || (single ? header.nvram_base : header.eprom_base) != kConfigBase)
        return ImageFault::badHeader;

    const std::size_t headerSize = single ? sizeof(nvhead) : sizeof(multinode_nvhead);
    const std::uint32_t size = header.nvram_free - kConfigBase;
    if (!isHeapStart(header.nvram_free) || kNvHeapEnd - header.nvram_free < kLeastNvHeap || size < headerSize ||
        size > image.size() || !inConfigMemory(kConfigBase, image.size()))
        return ImageFault::badSize;

    const Area body = Area{image.first(size), kConfigBase}.from(headerSize);
    Layout layout;
    HeapNeeds needs;
    const ImageTableVisitor seen = [&](const TID& table, std::span<const std::uint8_t> data) {
        needs.add(table, data);
        if (visit)
            visit(table, data);
    };
    const ImageFault fault = single
                                 ? TreeCheck{body, header.nvram_free, kind, layout, seen}(header)
                                 : checkPartitions(body, *whole.at<multinode_nvhead>(kConfigBase), kind, layout, seen);
    if (fault != ImageFault::none)
        return fault;
    if (!layout.apart())
        return ImageFault::badTable;
    // The applications make in the heap what the tables ask for, besides what the module needs whatever they say.
    return kNvHeapEnd - header.nvram_free < kLeastNvHeap + needs.total() ? ImageFault::badSize : ImageFault::none;
}

} // namespace korva
