/// The list through which the system reaches each partition's header. It is written at start-up and by a
/// configuration load, while the applications are stopped, and read without a lock.
#pragma once

#include "foundation/config/headers.h"

#include <array>
#include <cstdint>

namespace korva {

struct kerndir;

struct cfg_node_entry {
    std::uint32_t nvhead_addr;
    std::uint32_t ram_copy;       ///< 0 when there is none.
    std::uint32_t ram_offset;     ///< The header's address minus the copy's.
    std::uint32_t System_Node_id; ///< 0 with a single partition, otherwise the partition number plus one.
    std::uint32_t sys_state;      ///< The system state word, in entry 0.
    std::uint32_t win_blocks;
};

extern std::array<cfg_node_entry, kMaxPartitions> cfg_NodeList;
/// The global area; without a header in a single-partition configuration.
extern cfg_node_entry cfg_GlobalControl;
extern std::int32_t cfg_NodeCount;
extern std::int32_t cfg_IsSingleNode;
/// The partition in which the maintenance shell runs.
extern std::int32_t cfg_VelmorisNode;

/// Null in a single-partition configuration.
extern kerndir* global_kerndir_ptr;
/// Other modules clear this to hide the other partitions and the kernel directory from the system pointers.
extern std::int32_t global_nvhead_valid;
extern std::uint32_t local_sys_state;

// The bits of the system state word.
constexpr std::uint32_t kStateRedundant = 0x01;
constexpr std::uint32_t kStateStandby = 0x02;
constexpr std::uint32_t kStateActive = 0x04;
constexpr std::uint32_t kStateServiceMode = 0x08;
constexpr std::uint32_t kStateDisabled = 0x10;
constexpr std::uint32_t kStateSystemServiceMode = 0x20;
constexpr std::uint32_t kStateInstallerStarted = 0x40;

/// The word behind system pointer 9.
inline std::uint32_t& systemState()
{
    return cfg_NodeList[0].sys_state;
}

} // namespace korva
