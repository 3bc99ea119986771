/// The configuration headers, field by field, on standard output. With `showAddresses` each line begins with the
/// address of its first field. All return 0.
#pragma once

#include "foundation/config/headers.h"

namespace korva {

/// The header of the loaded configuration, whichever kind it is.
int J592_PrintConfigHeader(int showAddresses);
int J592_PrintConfigSingleNodeHeader(const nvhead* header, int showAddresses);
/// Without addresses, the partitions' headers follow.
int J592_PrintConfigMultiNodeHeader(const multinode_nvhead* header, int showAddresses);

} // namespace korva
