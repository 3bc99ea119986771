/// Filling the partition list from the header at the base of configuration memory. RAM copies go out of use.
#pragma once

#include "foundation/config/headers.h"

namespace korva {

void listSinglePartition();
/// The partitions are the header's filled slots, in their order.
void listPartitions(const multinode_nvhead& global);
/// Cuts a header's partition count to what the list holds, and marks the header if that drops any.
void limitPartitionCount(HeaderStart& global);

} // namespace korva
