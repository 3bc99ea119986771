/// The PMC expansion card: making its channels terminals, and asking it for its versions.
#pragma once

#include "foundation/upcalls.h"
#include "os/bus.h"

namespace korva {

inline constexpr char HDLC_DRIVER_REV[] = "1.1.2(BSPLayer)";

/// Enables the first card of each bus, and creates the terminal devices of its fitted channels.
void ae_enablePMC();
void ae_findPmc(os::VxbDevice* instances, os::VxbLock* busLock);
void ae_serexp_InstConnect(os::VxbDevice* device);

} // namespace korva
