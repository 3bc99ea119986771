/// Judging a configuration before anything is written or followed.
#pragma once

#include "foundation/config/headers.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace korva {

enum class ImageKind {
    /// As the configuration tool builds it: told by its `static_crc`, and not yet relocated.
    built,
    /// As saved from a controller: told by its `cfg_type`, and by a `static_crc` that no longer holds. Links to the
    /// tables of the heap, which was not saved, lead beyond the image; `dbmr_clean` cuts them.
    backup,
};

enum class ImageFault {
    none,
    badHeader,    ///< Too short, not marked as used, of neither type, with a CRC that does not hold, or naming another
                  ///< place as its own.
    badSize,      ///< It does not fit into configuration memory with the heap that it needs, or ends before its
                  ///< header says.
    badPartition, ///< No slot is filled, a backup's count is not that of its partitions, or a partition lies outside
                  ///< the image or within another.
    badTree,      ///< A tree of several partitions has no root, the root names a parent, or a link leaves its part
                  ///< of the image, leads to a table a second time or to one that names another parent.
    badTable,     ///< A table's data or record definition lies outside its part, or shares bytes with another's.
};

/// What the applications make in the heap at start-up for the tables of a configuration, beyond `kLeastNvHeap`. These
/// are the sizes of what they allocate there; the applications' tests hold them to their records.
namespace start_up_heap {
constexpr std::uint32_t kBlockHeader = 16;     ///< In front of each block, which is a multiple of 4 bytes.
constexpr std::uint32_t kTableIdentifier = 50; ///< Each table's, in a block of its own.
/// A user's line in the password shadow table, of the longest name; the table is written anew beside the old one.
constexpr std::uint32_t kPasswordLine = 22 + 59;
constexpr std::uint32_t kChangeLogEntry = 22 + 9; ///< A user's "Created" in the change log, which has a limit.
constexpr std::uint32_t kChangeLogRoom = 9100;
// The logs that the menus keep, by the entries of Q935MCFG: a ring with a header of 10 bytes in whole entries.
constexpr std::uint32_t kLoginEntry = 48;
constexpr std::uint32_t kUserEventEntry = 132;
constexpr std::uint32_t kLoggerEntry = 74;
constexpr std::uint32_t kSoeEntry = 16;
constexpr std::uint32_t kCosEntry = 8;
constexpr std::uint32_t kRingHeader = 10;
constexpr int kFewestLogEntries = 10;
/// A port of Q935_CFG: whether it is enabled, and the SOE and COS entries that it may ask for beyond Q935MCFG's.
constexpr std::uint32_t kPortRecord = 296;
constexpr std::uint32_t kPortEnabled = 2;
constexpr std::uint32_t kPortSoe = 284;
constexpr std::uint32_t kPortCos = 286;
/// The record of each type of WIN's points, in the order of the counts of CFG_DCA, and the option that keeps it.
constexpr std::array<std::uint32_t, 8> kPointRecords{1, 1, 14, 12, 6, 14, 76, 86};
constexpr std::array<std::uint16_t, 8> kKeepOptions{0x002, 0x004, 0x008, 0x010, 0x020, 0x040, 0x080, 0x200};
} // namespace start_up_heap

/// Nothing when the image begins with neither kind of header.
std::optional<ConfigType> imageType(std::span<const std::uint8_t> image, ImageKind kind);

/// Is given a table's identifier and its data, for each table whose data lies in its own part of the image.
using ImageTableVisitor = std::function<void(const TID& table, std::span<const std::uint8_t> data)>;

/// `image` holds what is to lie at `kConfigBase`; it may be longer than the configuration. Only reads.
[[nodiscard]] ImageFault checkConfigImage(std::span<const std::uint8_t> image, ImageKind kind,
                                          const ImageTableVisitor& visit = {});

} // namespace korva
