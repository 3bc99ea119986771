/// Serial and HDLC ports, by name and descriptor. Failures are the negative `IO_ERR_` codes.
///
/// A port has a read channel and a write channel, and each belongs to the task that opened it. Where a call takes a
/// descriptor, a bare port number stands for that port's read channel.
#pragma once

#include "foundation/serial/io_codes.h"

namespace korva {

/// A descriptor is its channel plus this.
constexpr int FD_BASE_NUM = 256;

/// 0 or -1.
int sio_init();

/// Opens "COM0" to "COMZ", "HDL0" or "HDL1" as the caller's partition sees it, and returns a descriptor.
int sio_open(const char* name, int flags);
int sio_close(int descriptor);
/// Waits as the port block's `rxMsg` and `rxChar` say. On a time-out what has come stays in the port.
int sio_read(int descriptor, void* buffer, int count);
int sio_write(int descriptor, const void* data, int count);
/// An `SIO_CN_` command; for an HDLC port, a request of "os/hdlc.h".
int cntrl(int descriptor, int command, const void* argument = nullptr, void* result = nullptr);

/// Keeps both channels of port N for a caller that uses the port's device "/tyCo/N" itself, so that no `sio_open` takes
/// the port meanwhile: `IO_ERR_OKAY`, `IO_ERR_INUSE` when either channel is open, `IO_ERR_BADDEV` for no such port.
int sio_reservePort(int port);
/// Ends a reservation.
void sio_releasePort(int port);

/// The descriptor that a COM port's read channel has, open or not; else `IO_ERR_BADDEV`.
int sio_getfd(const char* name);
/// The kernel descriptor of a COM port's read channel, -1 when that is closed, -2 for a bad name.
int sio_isOpen(const char* name);
/// The descriptor of "HDL0" to "HDL3", whatever the partition; negative when the name is bad or the port closed.
int sio_isHdlcOpen(const char* name);

/// A channel's kernel descriptor.
int sio_idToFd(int channel);
/// The kernel descriptor behind a descriptor; the argument itself when that maps to no channel.
int getSioFd(int descriptor);
/// The path of a channel's device, or null when there is no such device.
const char* sio_validateChanId(int channel);
/// Does not check that there is such a channel.
int sio_fd_to_chnl_id(int descriptor);
int sio_chnl_id_to_fd(int channel);
/// Stores the port's name in 5 bytes.
int sio_FdToName(int descriptor, char* name);
int sio_isExpansionPort(int descriptor);

/// The milliseconds that so many characters take on the line.
int sio_calcCharTimeMs(int descriptor, int count);
int _sio_calcCharTimeMs(int hardwareOptions, int baud, int count);

} // namespace korva
