#include "foundation/config/partitions.h"

namespace korva {

std::array<cfg_node_entry, kMaxPartitions> cfg_NodeList;
cfg_node_entry cfg_GlobalControl;
std::int32_t cfg_NodeCount;
std::int32_t cfg_IsSingleNode = 1;
std::int32_t cfg_VelmorisNode;

kerndir* global_kerndir_ptr;
std::int32_t global_nvhead_valid = 1;
std::uint32_t local_sys_state;

} // namespace korva
