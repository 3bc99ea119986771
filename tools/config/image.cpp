/*
 * Lays out a Configuration as the bytes of configuration memory: a header, then tables linked by
 * absolute addresses into a search tree ordered by name. buildImage first checks the tables and
 * works out how much heap must stay free. It then fills an Area with the unpartitioned or global
 * tables, and adds each partition as a finished Area of its own. Areas grow through reserve, which
 * enforces alignment and the memory limit. finish comes last, since it records the size and
 * computes the checksums over the header.
 */
#include "foundation/config/start_up_heap.h"
#include "tools/config/bytes.h"
#include "tools/config/configuration.h"
#include "tools/config/words.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <numeric>
#include <optional>
#include <span>
#include <vector>

namespace make_config {

namespace {

/// What the module's applications make in its heap, as the module itself counts it.
namespace start_up_heap = korva::start_up_heap;

constexpr std::uint32_t kMemorySize = 0x00FF0000;
/// The last 16 bytes of the memory are not used.
constexpr std::uint32_t kUnusedEnd = 16;
constexpr int kMostPartitions = 8;
constexpr std::size_t kLongestName = 8;
constexpr std::size_t kLongestTitle = 16;
constexpr std::size_t kLargestRecord = 0xFFFF;
constexpr char kRootName[] = "MMMMMMMM";
constexpr std::string_view kDefaultsName = "DEFAULTED";

namespace header {
constexpr std::size_t kType = 12, kPartitionCount = 13, kAreaBase = 16, kAreaSize = 20, kBase = 24, kSize = 28,
                      kRamSize = 36, kFree = 48, kRoot = 56, kName = 80, kDate = 96, kTime = 100, kSlots = 132;
// The two forms of header differ in length, which is why the fields near their end are located
// from the end. Eight slots of 6 bytes are needed at most; addPartition writes the 4 address bytes
// of a slot and leaves the other 2 zero.
constexpr std::size_t kSlotSize = 6, kSingleSize = 294, kGlobalSize = 1366;
// Counted back from the end.
constexpr std::size_t kStorageSize = 20, kVersion = 12, kStaticCrc = 8, kHeaderCrc = 4;
} // namespace header

namespace tid {
// Offsets within a table's entry of 50 bytes. The name has the 8 bytes from 12 to 20, the limit
// that kLongestName sets, and the checksum covers the 48 bytes in front of it.
constexpr std::size_t kParent = 0, kLesser = 4, kGreater = 8, kName = 12, kData = 20, kDefinition = 24, kCapacity = 28,
                      kValid = 32, kRecordSize = 40, kElements = 42, kControl = 44, kChecksum = 48, kSize = 50;
constexpr unsigned kKeepsChecksum = 0x0001, kMultiElement = 0x0002, kBits = 0x0004, kNvram = 0x0010,
                   kGlobalArea = 0x0040, kInPlace = 0x8000;
} // namespace tid

using TablesByName = std::map<std::string, const Table*>;
using NamedTable = std::pair<std::string, const Table*>;

// Works bit by bit, lowest bit first, starting from 0 and without a final inversion. Leading zero
// bytes therefore leave the result at 0.
std::uint32_t crcOf(std::span<const std::uint8_t> bytes)
{
    std::uint32_t crc = 0;
    for (unsigned byte : bytes)
        for (int bit = 0; bit < 8; ++bit, byte >>= 1)
            crc = (crc >> 1) ^ ((crc ^ byte) & 1 ? 0xEDD88320 : 0);
    return crc;
}

/// A complaint about what was described at `origin`, which may be unknown.
Error errorAt(const std::string& origin, const std::string& complaint)
{
    return Error(origin.empty() ? complaint : origin + ": " + complaint);
}

Error tableError(const Table& table, const std::string& complaint)
{
    return errorAt(table.origin, "table " + shortened(table.name) + ": " + complaint);
}

// Each bit of a bit table counts as valid, whatever its records say. A record size of 0 gives 0
// instead of a division by zero.
std::uint32_t validCount(const Table& table)
{
    if (table.bits != 0)
        return table.bits;
    return table.recordSize == 0 ? 0 : table.records.size() / table.recordSize;
}

std::uint32_t capacityOf(const Table& table)
{
    // A capacity given for a bit table is ignored, as its number of bits decides.
    return table.bits == 0 && table.capacity != 0 ? table.capacity : validCount(table);
}

std::uint64_t dataSizeOf(const Table& table)
{
    // Bits are rounded up to whole bytes, so 12 bits take 2. The product is formed in 64 bits:
    // 70000 records of 65535 bytes would overflow 32, and reserve could not tell that they do not
    // fit.
    return table.bits != 0 ? (table.bits + 7ULL) / 8 : std::uint64_t{capacityOf(table)} * table.recordSize;
}

// Has to pass before an Area is built, because the layout relies on it: a longer name would run
// into the next field, and a larger record size would lose its upper bits.
void check(const Table& table, int partitions)
{
    const auto require = [&](bool holds, const char* complaint) {
        if (!holds)
            throw tableError(table, complaint);
    };
    require(!table.name.empty() && table.name.size() <= kLongestName, "a name has 1 to 8 characters");
    require(table.recordSize <= kLargestRecord, "a record has at most 65535 bytes");
    require(table.recordSize == 0 || table.records.size() % table.recordSize == 0, "the last record is incomplete");
    // This also refuses records in a table whose record size is 0, since its data size is 0 too.
    require(table.records.size() <= dataSizeOf(table), "the records exceed the capacity");
    require(table.bits == 0 || table.elements.empty(), "a bit table has no elements");
    // The lower bound admits kGlobal and kEveryPartition. In the single-partition form the count
    // is 0, and max still admits partition 0.
    require(table.partition >= kEveryPartition && table.partition < std::max(partitions, 1), "no such partition");
}

/// A header with what follows it, addressed as if it lay at `kLoadAddress`. It is to be placed `placedAt` bytes behind
/// the start of the image.
class Area {
public:
    // headerSize() reads global_, so global_ must stay declared ahead of bytes_. The header starts
    // out as zeros, and fields that are not written later remain zero.
    Area(const Configuration& configuration, bool global, std::uint64_t heap, std::size_t placedAt)
        : configuration_(configuration), global_(global), heap_(heap), placedAt_(placedAt), bytes_(headerSize())
    {
    }

    void addTables(TablesByName tables)
    {
        // The root is always there, so that an area without tables can still get some at run time.
        static const Table kRoot{kRootName};
        // emplace does not replace, so a described table of this name is kept and becomes the
        // root. kRoot is static because the map holds just its address.
        tables.emplace(kRootName, &kRoot);
        const std::vector<NamedTable> sorted(tables.begin(), tables.end());
        // The vector has the order of the map, so the distance in the map is also the index of the
        // root in it.
        put32(header::kRoot, addSubtree(sorted, std::distance(tables.begin(), tables.find(kRootName)), 0));
    }

    void addPartition(int slot, const Bytes& partition)
    {
        // For the global area, which is placed at 0, this is the offset that end() gave before the
        // call. The slot gets the partition's real address, although the addresses inside the
        // partition count from kLoadAddress.
        const std::size_t place = reserve(partition.size());
        putBytes(bytes_, place, partition);
        put32(header::kSlots + slot * header::kSlotSize, kLoadAddress + place);
    }

    /// Where an area added now would be placed.
    [[nodiscard]] std::size_t end() const { return placedAt_ + aligned(bytes_.size()); }

    Bytes finish()
    {
        // Adds no content, but pads the area to a word boundary so that the recorded size and the
        // free address are aligned.
        const std::size_t size = reserve(0);
        putBytes(bytes_, 0, std::string_view("USED"));
        bytes_[header::kType] = global_ ? 2 : 1;
        bytes_[header::kPartitionCount] = global_ ? configuration_.partitions : 0;
        put32(header::kAreaBase, global_ ? kLoadAddress : 0x60000000);
        put32(header::kAreaSize, global_ ? kMemorySize : 0x10000000);
        put32(header::kBase, kLoadAddress);
        // A partition among several is given just the size of its own image; the global area and
        // the single-partition form are given the whole memory.
        put32(header::kSize, global_ || configuration_.partitions == 0 ? kMemorySize : size);
        put32(header::kRamSize, start_up_heap::kControllerRam);
        put32(header::kFree, kLoadAddress + size);
        // The field has 16 bytes up to the date, so a name of full length has no zero after it.
        putBytes(bytes_, header::kName, configuration_.name);
        put32(header::kDate, configuration_.date);
        put32(header::kTime, configuration_.time);
        put32(headerSize() - header::kStorageSize, size);
        put32(headerSize() - header::kVersion, configuration_.version);
        // Computed after the other header fields, and in this order: the second checksum covers
        // the first.
        for (const std::size_t crc : {headerSize() - header::kStaticCrc, headerSize() - header::kHeaderCrc})
            put32(crc, crcOf(std::span(bytes_).first(crc)));
        return bytes_;
    }

private:
    [[nodiscard]] std::size_t headerSize() const { return global_ ? header::kGlobalSize : header::kSingleSize; }
    void put16(std::size_t offset, std::uint64_t value) { putNumber(bytes_, offset, 2, value); }
    void put32(std::size_t offset, std::uint64_t value) { putNumber(bytes_, offset, 4, value); }

    // Rounds up to a multiple of 4: the header of 294 bytes is followed by content at 296.
    static std::size_t aligned(std::size_t offset) { return (offset + 3) / 4 * 4; }

    /// The offset of that many new bytes, on a word boundary. A table that they are for is named when they do not fit.
    std::size_t reserve(std::uint64_t size, const Table* table = nullptr)
    {
        const std::size_t offset = aligned(bytes_.size());
        // Counts what lies ahead of this area and the heap to be left free as well. Testing before
        // the resize means that an oversized table is refused without its memory being requested.
        if (placedAt_ + offset + size + heap_ > kMemorySize - kUnusedEnd) {
            const std::string complaint = "the configuration does not fit into configuration memory with " +
                                          std::to_string(heap_) + " bytes left for the heap";
            throw table && !table->origin.empty() ? tableError(*table, complaint) : Error(complaint);
        }
        // New bytes are zero, which fills the unused records of a table. Growing may move the
        // buffer, so callers keep offsets rather than pointers.
        bytes_.resize(offset + size);
        return offset;
    }

    std::uint32_t addData(const Table& table)
    {
        if (dataSizeOf(table) == 0)
            return 0;
        const std::size_t place = reserve(dataSizeOf(table), &table);
        // Copies the valid records; the space is reserved for the full capacity.
        putBytes(bytes_, place, table.records);
        return kLoadAddress + place;
    }

    std::uint32_t addDefinition(const Table& table)
    {
        const std::vector<Element>& elements = table.elements;
        if (elements.empty())
            return 0;
        // The number of elements comes first, then the offset and size of each: {0, 2} and {2, 4}
        // become the words 2, 0, 2, 2, 4.
        std::vector<std::uint16_t> words{static_cast<std::uint16_t>(elements.size())};
        for (const Element& element : elements)
            words.insert(words.end(), {element.offset, element.size});
        const std::size_t place = reserve(2 * words.size(), &table);
        for (std::size_t i = 0; i < words.size(); ++i)
            put16(place + 2 * i, words[i]);
        return kLoadAddress + place;
    }

    [[nodiscard]] unsigned controlOf(const Table& table) const
    {
        return tid::kNvram | (global_ ? tid::kGlobalArea : 0) | (table.checksum ? tid::kKeepsChecksum : 0) |
               (table.elements.empty() ? 0 : tid::kMultiElement) | (table.bits != 0 ? tid::kBits : 0) |
               (table.inPlace ? tid::kInPlace : 0);
    }

    /// Returns the address of the table `top`. The subtrees on both its sides are balanced.
    std::uint32_t addSubtree(std::span<const NamedTable> tables, std::size_t top, std::uint32_t parent)
    {
        if (tables.empty())
            return 0;
        const Table& table = *tables[top].second;
        // The entry is reserved before its data and subtrees, so that its address is known to hand
        // down as their parent.
        const std::size_t at = reserve(tid::kSize, &table);
        const std::uint32_t address = kLoadAddress + at;
        put32(at + tid::kParent, parent);
        putBytes(bytes_, at + tid::kName, tables[top].first);
        put32(at + tid::kData, addData(table));
        put32(at + tid::kDefinition, addDefinition(table));
        put32(at + tid::kCapacity, capacityOf(table));
        put32(at + tid::kValid, validCount(table));
        // A bit table is entered with a record size of 1, and a table without elements counts as
        // having one.
        put16(at + tid::kRecordSize, table.bits != 0 ? 1 : table.recordSize);
        put16(at + tid::kElements, std::max<std::size_t>(table.elements.size(), 1));
        put16(at + tid::kControl, controlOf(table));

        const auto lesser = tables.first(top);
        const auto greater = tables.subspan(top + 1);
        // Each side is again split at its middle, so of seven tables the one at index 3 goes on
        // top. An empty side yields address 0.
        put32(at + tid::kLesser, addSubtree(lesser, lesser.size() / 2, address));
        put32(at + tid::kGreater, addSubtree(greater, greater.size() / 2, address));
        // Has to follow the links to both subtrees, which are part of the sum. The pointers are
        // taken after the last growth of the buffer. 48 bytes add up to at most 12240, so the sum
        // fits into 16 bits.
        put16(at + tid::kChecksum, std::accumulate(&bytes_[at], &bytes_[at + tid::kChecksum], 0U));
        return address;
    }

    const Configuration& configuration_;
    bool global_;
    std::uint64_t heap_;
    std::size_t placedAt_;
    Bytes bytes_;
};

/// The tables of a place, which is a partition's number or `kGlobal`, by their names in upper case.
TablesByName tablesOf(const Configuration& configuration, int place)
{
    TablesByName tables;
    for (const Table& table : configuration.tables) {
        // A table for every partition goes into each of them but not into the global area. Without
        // partitions the condition below takes every table, whatever its place.
        const bool shared = table.partition == kEveryPartition && place != kGlobal;
        if (configuration.partitions != 0 && table.partition != place && !shared)
            continue;
        std::string name = table.name;
        std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::toupper(c); });
        // Names that differ just in case collide here. The map points into configuration.tables,
        // which must not change while it is in use.
        if (!tables.emplace(name, &table).second)
            throw errorAt(table.origin, "table " + shortened(name) + ": there is one of that name already");
    }
    return tables;
}

std::vector<int> placesOf(const Configuration& configuration)
{
    // Without partitions the result is {0}; with two it is {-1, 0, 1}, the global area first.
    std::vector<int> places{configuration.partitions == 0 ? 0 : kGlobal};
    for (int partition = 0; partition < configuration.partitions; ++partition)
        places.push_back(partition);
    return places;
}

/// The place of the start-up count for a place of the description; nothing for a partition that the controller drops.
std::optional<int> keptPlace(int place)
{
    if (place == kGlobal)
        return start_up_heap::kGlobalArea;
    return place < start_up_heap::kMostPartitions ? std::optional(place) : std::nullopt;
}

bool namesOwners(const Table& table)
{
    return std::ranges::any_of(start_up_heap::kOwnerTables, [&](std::string_view name) {
        return std::ranges::equal(name, table.name, [](char a, char b) { return a == std::toupper(b); });
    });
}

/// The module's own needs, and what its applications make for the tables of the partitions that the controller keeps.
std::uint64_t leastHeap(const Configuration& configuration)
{
    start_up_heap::Needs needs;
    for (const int place : placesOf(configuration)) {
        const auto kept = keptPlace(place);
        if (!kept)
            continue;
        // Bit tables are counted with a record size of 1, as in their entries in the image.
        for (const auto& [name, table] : tablesOf(configuration, place))
            needs.add({*kept, table->name, table->bits != 0 ? 1U : table->recordSize, table->records});
    }
    const auto made = needs.bytes();
    if (!made) {
        // The count does not say which table is to blame, so the complaint names the first one
        // that describes owners, if there is one.
        const auto owners = std::ranges::find_if(configuration.tables, namesOwners);
        const std::string complaint = "WIN cannot hold so many points of a type";
        throw owners == configuration.tables.end() ? Error(complaint) : tableError(*owners, complaint);
    }
    return start_up_heap::kModuleHeap + *made;
}

Area areaOf(const Configuration& configuration, int place, std::uint64_t heap, std::size_t placedAt = 0)
{
    Area area(configuration, place == kGlobal, heap, placedAt);
    area.addTables(tablesOf(configuration, place));
    return area;
}

} // namespace

Bytes buildImage(const Configuration& configuration)
{
    if (configuration.name.size() > kLongestTitle)
        throw errorAt(configuration.nameOrigin, "a configuration's name has at most 16 characters");
    if (configuration.name == kDefaultsName)
        throw errorAt(configuration.nameOrigin, "DEFAULTED is the name of the built-in default, which has no tables");
    if (configuration.partitions < 0 || configuration.partitions > kMostPartitions)
        throw Error("a configuration has at most 8 partitions");
    // Comes before the heap is counted and the areas are built, so that a faulty table is reported
    // with its origin.
    for (const Table& table : configuration.tables)
        check(table, configuration.partitions);

    const std::uint64_t heap = leastHeap(configuration);
    Area whole = areaOf(configuration, configuration.partitions == 0 ? 0 : kGlobal, heap);
    // whole.end() tells the partition how much memory lies ahead of it, so that its own limit
    // check is right. Partitions follow the global tables in ascending order.
    for (int partition = 0; partition < configuration.partitions; ++partition)
        whole.addPartition(partition, areaOf(configuration, partition, heap, whole.end()).finish());
    // The slots lie within the checksummed part of the header, so the partitions have to be added
    // before this.
    return whole.finish();
}

} // namespace make_config
