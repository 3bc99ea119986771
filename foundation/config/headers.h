/// The layout of configuration memory, which is also that of a configuration file.
#pragma once

#include "foundation/config/start_up_heap.h"
#include "foundation/support/address.h"
#include "foundation/time/calendar.h"

#include <array>
#include <cstdint>

namespace korva {

struct TID;

/// The header lies here, the loaded configuration behind it, and behind that the non-volatile heap.
constexpr std::uint32_t kConfigBase = 0x50010000;
constexpr std::uint32_t kNvHeapEnd = 0x50FFFFF0;
constexpr std::uint32_t kConfigEnd = 0x51000000;
/// The least heap that a loaded configuration leaves, beyond what its own tables ask the applications to make there
/// (see `start_up_heap`).
constexpr std::uint32_t kLeastNvHeap = start_up_heap::kModuleHeap;

constexpr int VME_SLOTS = 10;
/// The slots of the global header, and how many of them can be in use.
constexpr int MAX_NODES = 8;
constexpr int kMaxPartitions = 5;

inline constexpr char NVRAMUsedStr[] = "USED";
inline constexpr char NVRAMDefaultedStr[] = "DEFAULTED";

enum class ConfigType : std::uint8_t { singlePartition = 1, multiPartition = 2 };

// The bits of `cfg_flags`.
constexpr std::uint16_t kPartitionsDropped = 0x0001;
constexpr std::uint16_t kClearedAtStart = 0x0002;

/// What both kinds of header begin with. In the global header the addresses and sizes are those of the global area:
/// `eprom_base` is `glob_mem_base` there, `nvram_free` is `gl_nvram_free`, `cfg_name` is `ccu_name`, and so on.
struct HeaderStart {
    char userflag[4]; ///< `NVRAMUsedStr` when there is a configuration.
    Time curr_time;   ///< When the type was last recognised.
    Date curr_date;
    ConfigType cfg_type;
    std::uint8_t partition_count;
    be16 cfg_flags;
    be32 eprom_base;
    be32 eprom_size;
    be32 nvram_base; ///< The header's own address.
    be32 nvram_size;
    be32 ram_base;
    be32 ram_size;
    be32 reserved2;
    be32 reserved3;
    be32 nvram_free; ///< The first address behind the loaded configuration.
    be32 vme_ioanchor;
    Ptr32<TID> dbase_anchor;
    be32 user_anchor;
    be32 sys_stat_anchor; ///< The kernel error log.
    be32 reserved4;
    be32 reserved5;
    be32 reserved6;
    char cfg_name[16];
    Date create_date;
    Time create_time;
    be32 num_pointer;
    std::array<be32, 5> pointers;
};
static_assert(sizeof(HeaderStart) == 128);

/// What both kinds of header end with.
struct HeaderEnd {
    be32 cfg_storage_size;
    be32 nvram_trailer; ///< The applications' word, cleared at every start.
    be32 config_version;
    be32 static_crc; ///< Of all that precedes it, as the configuration was built. Only "cip" changes it.
    be32 header_crc; ///< Of all that precedes it, as it is now.
};
static_assert(sizeof(HeaderEnd) == 20);

using VmeSlot = std::array<std::uint8_t, 14>;

/// The header of a single-partition configuration, and of each partition of the other kind.
struct nvhead {
    HeaderStart start;
    be32 redun_system;
    std::array<VmeSlot, VME_SLOTS> vme;
    sbe16 reboot_count;
    HeaderEnd end;
};
static_assert(sizeof(nvhead) == 294);

struct PartitionSlot {
    Ptr32<nvhead> node_anchor; ///< Null in an empty slot.
    be16 update_status;
};

/// The global header of a multi-partition configuration.
struct multinode_nvhead {
    HeaderStart start;
    be32 reserved7;
    std::array<PartitionSlot, MAX_NODES> partitions;
    std::array<std::uint8_t, 1024> carried;
    std::array<VmeSlot, VME_SLOTS> vme;
    be16 unused;
    HeaderEnd end;
};
static_assert(sizeof(multinode_nvhead) == 1366);

/// The system's own CRC-32, which is not the common one: constant 0xEDD88320, initial value 0, no final complement.
std::uint32_t crc32(const void* data, std::uint32_t length);

/// Renew `header_crc`: of the caller's partition, and of the global header if there is one.
void nvhead_crc();
void multinode_nvhead_crc();

} // namespace korva
