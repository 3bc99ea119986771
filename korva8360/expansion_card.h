/// The PMC expansion card: making its channels terminals, and asking it for its versions.
#pragma once

#include "os/bus.h"

namespace korva {

inline constexpr char HDLC_DRIVER_REV[] = "1.1.2(BSPLayer)";

/// Enables the first card of each bus, and creates the terminal devices of its fitted channels.
void ae_enablePMC();
void ae_findPmc(os::VxbDevice* instances, os::VxbLock* busLock);
void ae_serexp_InstConnect(os::VxbDevice* device);

/// Asks an open channel of the card. When it does not answer, the version is 255.254 and the description empty.
/// Either buffer may be null. Returns 0.
int korva_getBoardInfo(int fd, int* major, int* minor, char* description, int descriptionSize, char* hdlcRevision,
                       int hdlcRevisionSize);

} // namespace korva
