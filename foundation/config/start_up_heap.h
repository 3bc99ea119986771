/// What the applications make in the non-volatile heap when they start, by the tables of a configuration: the one
/// description of it, read by the loaders and by the configuration tool. It names the tables that the applications
/// read and lays out what they take from them, so it is of the standard library alone; the applications take their
/// table names from here, and their tests hold the sizes below to their records.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace korva::start_up_heap {

/// What the module makes there for itself whatever the tables say: its error log, the host keys, the tables made at run
/// time, with room to spare.
constexpr std::uint32_t kModuleHeap = 64 * 1024;
constexpr std::uint32_t kBlockHeader = 16;     ///< In front of each block, which is a multiple of 4 bytes.
constexpr std::uint32_t kTableIdentifier = 50; ///< Each table's, in a block of its own.

// The users: a line of the password table for each named user of the user table, and a "Created" in the change log,
// which has a limit. Both tables are written anew beside the old ones.
inline constexpr char kUserTable[] = "Q935USER";
constexpr std::uint32_t kUserRecord = 910;
constexpr std::uint32_t kUserName = 802;
constexpr std::uint32_t kUserNameLength = 22;
constexpr std::uint32_t kPasswordLine = kUserNameLength + 59;
constexpr std::uint32_t kChangeLogEntry = kUserNameLength + 9;
constexpr std::uint32_t kChangeLogRoom = 9100;

// The menus' logs, by the one record of their sizes: rings with a header of 10 bytes in whole entries. The logins and
// the user events are kept whatever the options say; the others when their option is set.
inline constexpr char kLogSizesTable[] = "Q935MCFG";
constexpr std::uint32_t kLogSizesRecord = 10;
constexpr std::uint32_t kSoeSize = 0, kCosSize = 2, kLoggerSize = 4, kLoginsSize = 6, kLogOptions = 8;
constexpr std::uint16_t kSoeKept = 0x01, kCosKept = 0x02, kLoggerKept = 0x04;
constexpr std::uint32_t kLoginEntry = 48;
constexpr std::uint32_t kUserEventEntry = 132;
constexpr std::uint32_t kLoggerEntry = 74;
constexpr std::uint32_t kSoeEntry = 16;
constexpr std::uint32_t kCosEntry = 8;
constexpr std::uint32_t kRingHeader = 10;
constexpr int kFewestLogEntries = 10;

// The menus' ports: the first of these tables that has records of a port's size, of which the menus take the first
// ones; without any, the built-in ports. The first port that is enabled may ask for larger SOE and COS rings.
inline constexpr std::array<const char*, 3> kPortTables{"Q935_CFG", "CFG_Q935", "CFG_A935"};
constexpr std::size_t kMostPorts = 36;
constexpr std::uint32_t kPortRecord = 296;
constexpr std::uint32_t kPortEnabled = 2;
constexpr std::uint32_t kPortSoe = 284;
constexpr std::uint32_t kPortCos = 286;
constexpr std::int16_t kBuiltInPortEntries = 50; ///< The SOE and COS entries of a built-in port.

// WIN's points: the options of the first record of the first configuration table that has one, and the counts of
// each owner in the first owners' table that has records. Each name's first is preferred.
inline constexpr std::array<const char*, 2> kWinTables{"Q926_WIN", "CFG_WIN"};
inline constexpr std::array<const char*, 2> kOwnerTables{"Q926_DCA", "CFG_DCA"};
constexpr std::uint32_t kWinRecord = 10;
constexpr std::uint32_t kWinOptions = 6;
constexpr std::uint32_t kOwnerRecord = 64;
constexpr std::size_t kMostOwners = std::numeric_limits<std::int16_t>::max();
/// The record of each type of point, in the order of an owner's counts, and the option that keeps its table.
constexpr std::array<std::uint32_t, 8> kPointRecords{1, 1, 14, 12, 6, 14, 76, 86};
constexpr std::array<std::uint16_t, 8> kKeepOptions{0x002, 0x004, 0x008, 0x010, 0x020, 0x040, 0x080, 0x200};
/// WIN counts the points of a type in a signed word, and makes the tables that it does not keep in the controller's
/// RAM, of which there is no more than this (every header says so in its `ram_size`).
constexpr std::uint64_t kMostPoints = std::numeric_limits<std::int32_t>::max();
constexpr std::uint64_t kControllerRam = 0x40000000;
/// What the module takes of that RAM at start whatever the tables say: the stacks of its tasks, its buffers, the
/// kernel's share, with room to spare.
constexpr std::uint64_t kModuleRam = 64 * 1024 * 1024;

template <std::size_t... counts>
constexpr std::array<const char*, (counts + ...)> joined(const std::array<const char*, counts>&... lists)
{
    std::array<const char*, (counts + ...)> all{};
    auto end = all.begin();
    ((end = std::ranges::copy(lists, end).out), ...);
    return all;
}

/// Every table that the counts below read, for a reader that finds them by name as the applications do.
inline constexpr auto kTablesRead =
    joined(std::array<const char*, 2>{kUserTable, kLogSizesTable}, kPortTables, kWinTables, kOwnerTables);

/// Where a table lies: a partition that the controller keeps, numbered from 0 in slot order, or the global area.
/// A single partition is partition 0.
constexpr int kGlobalArea = -1;
constexpr int kMostPartitions = 5;

/// A table as the applications read it: its valid records.
struct Table {
    int place;
    std::string_view name;
    std::uint32_t recordSize;
    std::span<const std::uint8_t> records;
};

/// The applications that read these tables run in the first partition, and see the global tables behind its own.
/// The password table is rebuilt from the first partition's users, or the global ones, or those of the next partition
/// that has any.
class Needs {
public:
    /// Each table as the applications find it by its name, so none twice in a place. Tables of partitions that the
    /// controller does not keep are not to be given.
    void add(const Table& table) { tables_.push_back(table); }

    /// Nothing when WIN could not hold the points that the owners' table asks for, with its tables that are not kept
    /// in `ram` bytes beside the module: the controller's RAM, or less where the machine's heap holds less.
    [[nodiscard]] std::optional<std::uint64_t> bytes(std::uint64_t ram = kControllerRam) const
    {
        const auto points = pointBytes(ram);
        if (!points)
            return std::nullopt;
        return menuBytes() + userBytes() + *points;
    }

private:
    static bool sameName(std::string_view one, std::string_view other)
    {
        return std::ranges::equal(one.substr(0, 8), other.substr(0, 8),
                                  [](unsigned char a, unsigned char b) { return std::toupper(a) == std::toupper(b); });
    }

    static std::uint64_t number(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size)
    {
        std::uint64_t value = 0;
        for (std::size_t at = offset; at < offset + size && at < bytes.size(); ++at)
            value = value << 8 | bytes[at];
        return value;
    }

    static std::int64_t signed16(std::span<const std::uint8_t> bytes, std::size_t offset)
    {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(number(bytes, offset, 2)));
    }

    static std::uint64_t block(std::uint64_t size) { return size == 0 ? 0 : (size + kBlockHeader + 3) / 4 * 4; }

    static std::uint64_t table(std::uint64_t dataBytes) { return block(kTableIdentifier) + block(dataBytes); }

    /// A ring of at least `fewest` entries behind its header.
    static std::uint64_t ring(std::int64_t entries, std::int64_t fewest, std::uint32_t entrySize)
    {
        const auto count = static_cast<std::uint64_t>(std::max(entries, fewest)) + kRingHeader / entrySize + 1;
        return table(count * entrySize);
    }

    [[nodiscard]] const Table* in(int place, std::string_view name) const
    {
        const auto found = std::ranges::find_if(
            tables_, [&](const Table& table) { return table.place == place && sameName(table.name, name); });
        return found == tables_.end() ? nullptr : &*found;
    }

    /// As the database finds a table for a task of a partition: among its own, then among the global ones.
    [[nodiscard]] const Table* find(std::string_view name, int place = 0) const
    {
        const Table* own = in(place, name);
        return own ? own : in(kGlobalArea, name);
    }

    /// The records of the table, when it has any of that size.
    [[nodiscard]] std::span<const std::uint8_t> records(std::string_view name, std::uint32_t size) const
    {
        const Table* found = find(name);
        if (!found || found->recordSize != size || found->records.size() < size)
            return {};
        return found->records.first(found->records.size() / size * size);
    }

    template <std::size_t count>
    [[nodiscard]] std::span<const std::uint8_t> firstWithRecords(const std::array<const char*, count>& names,
                                                                 std::uint32_t size) const
    {
        for (const char* name : names)
            if (const auto found = records(name, size); !found.empty())
                return found;
        return {};
    }

    [[nodiscard]] std::uint64_t menuBytes() const
    {
        const auto sizes = records(kLogSizesTable, kLogSizesRecord);
        if (sizes.empty())
            return 0;
        const std::uint64_t options = number(sizes, kLogOptions, 2);
        const std::int64_t logins = signed16(sizes, kLoginsSize);
        const auto [portSoe, portCos] = firstPortEntries();
        std::uint64_t bytes =
            ring(logins, kFewestLogEntries, kLoginEntry) + ring(logins, kFewestLogEntries, kUserEventEntry);
        if ((options & kLoggerKept) != 0)
            bytes += ring(signed16(sizes, kLoggerSize), kFewestLogEntries, kLoggerEntry);
        if ((options & kSoeKept) != 0)
            bytes += ring(std::max(signed16(sizes, kSoeSize), portSoe), 0, kSoeEntry);
        if ((options & kCosKept) != 0)
            bytes += ring(std::max(signed16(sizes, kCosSize), portCos), 0, kCosEntry);
        return bytes;
    }

    [[nodiscard]] std::pair<std::int64_t, std::int64_t> firstPortEntries() const
    {
        const auto ports = firstWithRecords(kPortTables, kPortRecord);
        if (ports.empty())
            return {kBuiltInPortEntries, kBuiltInPortEntries};
        const std::size_t taken = std::min(ports.size() / kPortRecord, kMostPorts);
        for (std::size_t port = 0; port < taken; ++port) {
            const std::size_t at = port * kPortRecord;
            if (number(ports, at + kPortEnabled, 2) != 0)
                return {signed16(ports, at + kPortSoe), signed16(ports, at + kPortCos)};
        }
        return {0, 0};
    }

    [[nodiscard]] const Table* userTable() const
    {
        if (const Table* first = find(kUserTable))
            return first;
        for (int place = 1; place < kMostPartitions; ++place)
            if (const Table* found = in(place, kUserTable))
                return found;
        return nullptr;
    }

    [[nodiscard]] std::uint64_t userBytes() const
    {
        const Table* users = userTable();
        if (!users || users->recordSize != kUserRecord)
            return 0;
        std::uint64_t named = 0;
        for (std::size_t at = 0; at + kUserRecord <= users->records.size(); at += kUserRecord)
            named += users->records[at + kUserName] != 0 ? 1 : 0;
        if (named == 0)
            return 0;
        const std::uint64_t changes = std::min<std::uint64_t>(named * kChangeLogEntry, kChangeLogRoom);
        return 2 * (table(named * kPasswordLine + 1) + table(changes + 4));
    }

    [[nodiscard]] std::optional<std::uint64_t> pointBytes(std::uint64_t ram) const
    {
        const auto options = number(firstWithRecords(kWinTables, kWinRecord), kWinOptions, 2);
        const auto owners = firstWithRecords(kOwnerTables, kOwnerRecord);
        const std::size_t counted = std::min(owners.size() / kOwnerRecord, kMostOwners);
        std::uint64_t kept = 0;
        std::uint64_t inRam = 0;
        for (std::size_t type = 0; type < kPointRecords.size(); ++type) {
            std::uint64_t points = 0;
            for (std::size_t owner = 0; owner < counted; ++owner)
                points += number(owners, owner * kOwnerRecord + 4 * type, 4);
            if (points > kMostPoints)
                return std::nullopt;
            if ((options & kKeepOptions[type]) != 0)
                kept += table(points * kPointRecords[type]);
            else
                inRam += points * kPointRecords[type];
        }
        if (inRam + kModuleRam > std::min(ram, kControllerRam))
            return std::nullopt;
        return kept;
    }

    std::vector<Table> tables_;
};

} // namespace korva::start_up_heap
