/*
 * Opens, closes and reserves ports by means of the `in_use` mark of their channels. `sio_open`
 * sends a name down the HDLC or the serial path; both test the mark and set it while they hold
 * `tvxVxSioMutex`, so that two tasks cannot open the same channel. `sio_init` has to create that
 * mutex first. The serial path also stores the kernel descriptor, mode, flags and line settings in
 * the channel, where reading, writing and `cntrl` find them.
 */
#include "foundation/executive/partition.h"
#include "foundation/serial/channel.h"
#include "foundation/serial/port_table.h"
#include "foundation/support/guards.h"
#include "foundation/system/error_log.h"

#include <cerrno>

namespace korva {
namespace {

constexpr int kBusyRetryTicks = 10;
constexpr int kHdlcPortsPerPartition = 2;
/// The second bit of `kSioXonXoff`, which alone asks for flow control of the output.
constexpr int kOutputFlowControl = 0x010;

// `untested` comes first because `PMC_Board_installed` starts as zero. The first HDLC open that
// gets as far as the test replaces it, and that answer stands for the later ones.
enum class PmcBoard { untested, unusable, usable };

os::SemId tvxVxSioMutex;
PmcBoard PMC_Board_installed;

int refuse(int code, int error)
{
    os::errnoSet(error);
    return code;
}

const char* callerName()
{
    return os::taskName(os::TaskId::none);
}

bool hasPortNameLength(const char* name)
{
    return name && std::strlen(name) == kPortNameLength;
}

/// A COM port's read channel; its write channel is the other side.
sio_chan& readChannel(int port)
{
    return tvxVxSio[2 * port];
}

sio_chan& hdlcChannel(int port)
{
    return tvxVxSio[kFirstHdlcChannel + 2 * port];
}

// The card needs a major version above 1 and a minor above 0: 2.1 is usable, 1.5 and 2.0 are not.
// A card that does not answer is unusable too, but is not logged here.
void testPmcBoard(const char* name, int partition)
{
    int major = 0;
    int minor = 0;
    const bool answers = sio_getPmcFpgaInfo(&major, &minor) == 0;
    PMC_Board_installed = answers && fpgaSupportsHdlc(major, minor) ? PmcBoard::usable : PmcBoard::unusable;
    if (answers && PMC_Board_installed == PmcBoard::unusable && partition == 1)
        _kernel_error_log_fmt("HDLC:[%s] ERROR: Invalid PMC ver:%d.%d. Port:'%.4s'", callerName(), major, minor, name);
}

// The caller must hold the lock, and finds the reason for a failure in errno. Partition 0 may go
// on without a usable card, partition 1 may not.
int claimHdlcPort(const char* name, int flags)
{
    const int digit = name[3] - '0';
    if (digit < 0 || digit >= kHdlcPortsPerPartition)
        return refuse(IO_ERR_BADNAME, ENODEV);
    const int partition = nodeId_p();
    if (partition > 1)
        return refuse(IO_ERR_NOHARDWARE, ENODEV);

    if (PMC_Board_installed == PmcBoard::untested)
        testPmcBoard(name, partition);
    const bool cardUsable = PMC_Board_installed == PmcBoard::usable;
    if (partition == 1 && !cardUsable)
        return refuse(IO_ERR_NOHARDWARE, ENODEV);

    // Each partition has its own pair of ports: "HDL1" is port 1 in partition 0, and port 1 + 2 *
    // 1 = 3 in partition 1.
    sio_chan& channel = hdlcChannel(digit + kHdlcPortsPerPartition * partition);
    if (channel.in_use)
        return refuse(IO_ERR_INUSE, EBUSY);
    os::errnoSet(0);
    if (os::hdlc_open(channel.hdlcPort(), flags, cardUsable, partition) == os::kError)
        return IO_ERR_NOHARDWARE;
    channel.in_use = true;
    return sio_chnl_id_to_fd(channel.number());
}

int openHdlc(const char* name, int flags)
{
    const HoldingUndisturbed lock(tvxVxSioMutex);
    const int result = claimHdlcPort(name, flags);
    // Saved before anything is logged, since logging may change errno. `refuse` puts it back, and
    // returns a good descriptor as well as a failure.
    const int error = os::errnoGet();
    if (result == IO_ERR_INUSE)
        _kernel_error_log_fmt("HDLC:[%s] ERROR: Port '%.4s' already open", callerName(), name);
    else if (result < 0)
        _kernel_error_log_fmt("HDLC:[%s] ERROR: Error %d occured opening Port '%.4s'", callerName(), result, name);
    return refuse(result, error);
}

/// The kernel's open mode, or nothing when the flags do not suit the direction.
std::optional<int> modeOf(int flags)
{
    if ((flags & kSioReadWrite) == kSioReadWrite)
        return os::kReadWrite;
    if ((flags & kSioWrite) != 0)
        return (flags & kSioReadNoWait) != 0 ? std::nullopt : std::optional(os::kWriteOnly);
    // These options concern sending. They are refused beside `kSioRead`, but flags that name no
    // direction open for reading even with them.
    const bool forWriters = (flags & (kSioNoCompletion | kSioKeyLine | kSioKeyFirst | kSioWaitSent)) != 0 ||
                            (flags & kSioXonXoff) == kOutputFlowControl;
    return forWriters && (flags & kSioRead) != 0 ? std::nullopt : std::optional(os::kReadOnly);
}

// The caller must hold the lock and have found the channel free. `in_use` is set only once the
// kernel has opened the device, so a failure before that leaves the channel free.
int openDevice(sio_chan& channel, const char* name, int mode, int flags, std::uint16_t mapWord)
{
    if (!sio_validateChanId(channel.number())) {
        _kernel_error_log_fmt("SIO: [%s] '%.4s' error: No such HW device", callerName(), name);
        return refuse(IO_ERR_BADDEV, ENODEV);
    }
    const int fd = os::open(channel.path, mode);
    if (fd < 0)
        return refuse(IO_ERR_BADDEV, ENODEV);

    channel.in_use = true;
    channel.fd = fd;
    channel.mode = mode;
    channel.IC_timer_valid = false;
    // A write channel takes over the modem flag of the port's read side. This must come before the
    // flags are recorded and sent.
    if (mode == os::kWriteOnly)
        flags |= channel.otherSide().open_flags & kSioModem;
    channel.record(&sio_chan::open_flags, flags);
    channel.sendFlags();

    int hardwareOptions = 0;
    int baud = 0;
    os::ioctl(fd, os::kSioHwOptsGet, &hardwareOptions);
    os::ioctl(fd, os::kSioBaudGet, &baud);
    channel.record(&sio_chan::hw_options, hardwareOptions);
    channel.record(&sio_chan::baud, baud);

    channel.sendMapWord(mapWord);
    if (channel.onCard())
        os::ioctl(fd, os::kSioExpansionPortModeSet, 0);
    return sio_chnl_id_to_fd(channel.number());
}

int openSerial(const char* name, int flags)
{
    std::uint16_t mapWord = 0;
    const int port = sio_getChId(name, &mapWord);
    if (port < 0)
        return port;
    const std::optional<int> mode = modeOf(flags);
    if (!mode)
        return refuse(IO_ERR_BADMODE, EINVAL);
    os::errnoSet(0);

    // Only a write-only open takes the write channel; a read-write one goes through the read
    // channel.
    sio_chan& channel = mode == os::kWriteOnly ? readChannel(port).otherSide() : readChannel(port);
    for (std::int64_t waited = 0;; waited += kBusyRetryTicks) {
        // Not held while waiting: the lock is that of all ports.
        if (const HoldingUndisturbed lock(tvxVxSioMutex); !channel.in_use)
            return openDevice(channel, name, *mode, flags, mapWord);

        // An `openWait` of 0 sets no limit. With 25 the channel is tried after 0, 10, 20 and 25
        // ticks, the last delay being cut to 5.
        const int limit = channel.port_block.openWait;
        if ((flags & kSioWaitIfBusy) == 0 || (limit != 0 && waited >= limit))
            break;
        os::taskDelay(limit == 0 ? kBusyRetryTicks
                                 : static_cast<int>(std::min<std::int64_t>(kBusyRetryTicks, limit - waited)));
    }
    _kernel_error_log_fmt("SIO: ERROR: [%s] '%.4s' already open (%s)", callerName(), name, channel.path);
    return refuse(IO_ERR_INUSE, EBUSY);
}

} // namespace

int sio_init()
{
    if (tvxVxSioMutex == os::SemId::none)
        tvxVxSioMutex = os::semMCreate();
    return tvxVxSioMutex == os::SemId::none ? -1 : 0;
}

int sio_open(const char* name, int flags)
{
    os::errnoSet(0);
    if (!hasPortNameLength(name))
        return refuse(IO_ERR_BADNAME, ENODEV);
    return isPortOfKind(name, "HDL") ? openHdlc(name, flags) : openSerial(name, flags);
}

int sio_close(int descriptor)
{
    sio_chan* channel = channelOf(descriptor);
    if (!channel)
        return IO_ERR_BADDEV;
    // Halfway through, the channel would stay in use for good, or name a descriptor that is somebody else's.
    const DeletionDeferred completes;
    if (channel->isHdlc()) {
        const int result = os::hdlc_close(channel->hdlcPort());
        channel->in_use = false;
        return result;
    }

    if (channel->fd < 0 || channel->fd >= os::kMaxFiles) {
        _kernel_error_log_fmt("sio_close() bad fd %d; task: %#x (%.31s)", channel->fd, number(os::taskIdSelf()),
                              callerName());
        return -1;
    }
    if (channel->onCard()) {
        const os::CarrierCallback none{};
        os::ioctl(channel->fd, os::kSioCardCallbackSet, &none);
    }
    // `in_use` is cleared last, for from then on a waiting `openSerial` may take the channel and
    // store its own descriptor there.
    os::close(std::exchange(channel->fd, os::kError));
    channel->in_use = false;
    return IO_ERR_OKAY;
}

int sio_reservePort(int port)
{
    if (port < 0 || port >= os::kSerialPorts || !sio_validateChanId(readChannel(port).number()))
        return IO_ERR_BADDEV;
    const HoldingUndisturbed lock(tvxVxSioMutex);
    sio_chan& reading = readChannel(port);
    sio_chan& writing = reading.otherSide();
    // Both sides are tested and marked under one lock, so the caller gets the whole port or
    // nothing.
    if (reading.in_use || writing.in_use)
        return IO_ERR_INUSE;
    reading.in_use = writing.in_use = true;
    return IO_ERR_OKAY;
}

// Clears both marks without asking who set them, so it is only for the holder of a reservation.
void sio_releasePort(int port)
{
    if (port < 0 || port >= os::kSerialPorts)
        return;
    const HoldingUndisturbed lock(tvxVxSioMutex);
    sio_chan& reading = readChannel(port);
    reading.in_use = reading.otherSide().in_use = false;
}

// The digit is the port number itself here: what partition 1 opened as "HDL1" is "HDL3". A bad
// name gives -1 for its length, -2 for its kind and -3 for its digit.
int sio_isHdlcOpen(const char* name)
{
    if (!hasPortNameLength(name))
        return -1;
    if (!isPortOfKind(name, "HDL"))
        return -2;
    const int port = name[3] - '0';
    if (port < 0 || port >= os::kHdlcChannels)
        return -3;
    return hdlcChannel(port).in_use ? sio_chnl_id_to_fd(hdlcChannel(port).number()) : IO_ERR_NOHARDWARE;
}

} // namespace korva
