/// Judging a configuration before anything is written or followed.
#pragma once

#include "foundation/config/headers.h"
#include "foundation/config/start_up_heap.h"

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
    badHeader,    ///< Too short, not marked as used, of neither type, with a CRC that does not hold, naming another
                  ///< place as its own, or with tables under the built-in default's name.
    badSize,      ///< It does not fit into configuration memory with the heap that it needs, asks for more points
                  ///< than WIN can hold, or ends before its header says.
    badPartition, ///< No slot is filled, a backup's count is not that of its partitions, or a partition lies outside
                  ///< the image or within another.
    badTree,      ///< A tree of several partitions has no root, the root names a parent, or a link leaves its part
                  ///< of the image, leads to a table a second time or to one that names another parent.
    badTable,     ///< A table's data or record definition lies outside its part, or shares bytes with another's.
};

/// Nothing when the image begins with neither kind of header.
std::optional<ConfigType> imageType(std::span<const std::uint8_t> image, ImageKind kind);

/// Is given a table's identifier and its data, for each table whose data lies in its own part of the image.
using ImageTableVisitor = std::function<void(const TID& table, std::span<const std::uint8_t> data)>;

/// `image` holds what is to lie at `kConfigBase`; it may be longer than the configuration. Only reads.
[[nodiscard]] ImageFault checkConfigImage(std::span<const std::uint8_t> image, ImageKind kind,
                                          const ImageTableVisitor& visit = {});

} // namespace korva
