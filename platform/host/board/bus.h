/// The processor-local bus.
#pragma once

#include "os/bus.h"

namespace host {

/// Puts a device at the head of the bus. It must stay for good.
void plugIn(os::VxbDevice& device);

/// Returns the expansion card's device. The card starts disabled.
os::VxbDevice& powerOnExpansionCard();

} // namespace host
