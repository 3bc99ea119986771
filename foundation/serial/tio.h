/// Remote terminal sessions "TEL1" to "TEL5", which are used like serial ports. Each belongs to the task that opens it.
#pragma once

#include "foundation/serial/io_codes.h"
#include "foundation/support/address.h"
#include "os/ssh_ports.h"

namespace korva {

/// Announces a session on `os::tioInfoMsgQ()`.
struct tioInfoMsg {
    sbe32 ptyFd;
    BigEndian<os::SemId> closed; ///< Given when the session is closed.
    Ptr32<void> loginRecord;
};
static_assert(sizeof(tioInfoMsg) == os::kTioInfoMsgSize);

/// For reading or for writing. The first open of a name waits for the next announcement; a second shares its session.
int tio_open(const char* name, int flags);
/// Ends the session, whichever of its two descriptors is given.
int tio_close(int descriptor);
/// Waits `rxMsg` milliseconds, at first 100. `IO_ERR_NOHARDWARE` once the far end has hung up.
int tio_read(int descriptor, void* buffer, int count);
int tio_write(int descriptor, const void* data, int count);
/// Keeps the blocks that a serial port would; other commands do nothing.
int tio_cntrl(int descriptor, int command, const void* argument = nullptr, void* result = nullptr);

/// -1 for a bad descriptor or a free session.
int tioPtyFdGet(int descriptor);
/// Null likewise.
void* tioLoginRecGet(int descriptor);

} // namespace korva
