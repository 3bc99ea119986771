#include "foundation/serial/tio.h"

#include "foundation/serial/channel.h"
#include "foundation/serial/port_table.h"
#include "foundation/system/debug.h"
#include "foundation/time/ticks.h"

#include <algorithm>
#include <utility>

namespace korva {
namespace {

constexpr int kSessions = 5;
constexpr int kDefaultReadTimeoutMs = 100;

struct Session {
    int ptyFd = os::kError;
    os::SemId closed = os::SemId::none;
    void* loginRecord = nullptr;
    int flags = 0;
    sio_stats stats{};
    sio_port_block portBlock{};
    sio_line_settings lineSettings{};
    os::LineStatus lineStatus{};

    [[nodiscard]] bool bound() const { return ptyFd != os::kError; }
};

std::array<Session, kSessions> tvxVxTio;

Session* sessionOf(int descriptor)
{
    return descriptor >= 0 && descriptor < 2 * kSessions ? &tvxVxTio[descriptor / 2] : nullptr;
}

bool tracing()
{
    return (korvaDbg & kDebugRemoteTerminals) != 0;
}

bool bindNextAnnouncement(Session& session)
{
    tioInfoMsg message{};
    if (os::msgQReceive(os::tioInfoMsgQ(), &message, sizeof message, os::kWaitForever) != sizeof message)
        return false;
    session.ptyFd = message.ptyFd;
    session.closed = message.closed;
    session.loginRecord = message.loginRecord;
    session.portBlock.rxMsg = kDefaultReadTimeoutMs;
    return true;
}

/// Terminals send a NUL behind a carriage return, and to keep a line alive. Returns the length without leading ones.
int dropLeadingNuls(char* text, int length)
{
    char* end = text + length;
    char* first = std::find_if(text, end, [](char c) { return c != '\0'; });
    std::memmove(text, first, end - first);
    return static_cast<int>(end - first);
}

} // namespace

int tio_open(const char* name, int flags)
{
    const int index = isPortOfKind(name, "TEL") ? name[3] - '1' : -1;
    if (index < 0 || index >= kSessions)
        return IO_ERR_BADNAME;
    if ((flags & kSioReadWrite) == kSioReadWrite)
        return IO_ERR_BADMODE;

    Session& session = tvxVxTio[index];
    if (!session.bound()) {
        if (!bindNextAnnouncement(session))
            return IO_ERR_NOMEMORY;
        session.flags = 0;
    }
    session.flags |= flags;
    return 2 * index + ((flags & kSioWrite) != 0 ? 1 : 0);
}

int tio_close(int descriptor)
{
    Session* session = sessionOf(descriptor);
    if (!session)
        return IO_ERR_BADDEV;
    if (session->bound()) {
        // Free first: once it is told, the SSH side closes the terminal and frees the login record.
        session->ptyFd = os::kError;
        session->loginRecord = nullptr;
        session->flags = 0;
        os::semGive(std::exchange(session->closed, os::SemId::none));
    }
    if (tracing())
        os::printf("tio_close: id=%d status=%d\n\r", descriptor, IO_ERR_OKAY);
    return IO_ERR_OKAY;
}

int tio_read(int descriptor, void* buffer, int count)
{
    const Session* session = sessionOf(descriptor);
    if (!session || !session->bound())
        return IO_ERR_BADDEV;

    char* text = static_cast<char*>(buffer);
    const int timeout = ticksFor(std::chrono::milliseconds(std::max<int>(session->portBlock.rxMsg, 0)));
    for (;;) {
        const int ready = os::select(session->ptyFd, timeout);
        if (ready == 0)
            return IO_ERR_TIMEOUT;
        const int length = ready < 0 ? os::kError : os::read(session->ptyFd, text, std::max(count, 0));
        if (length < 0)
            return IO_ERR_NOHARDWARE;
        if (tracing())
            os::printf("tio_read: id=%d status=%d buf[0]=0x%x\n\r", descriptor, length,
                       length > 0 ? static_cast<std::uint8_t>(text[0]) : 0);
        if (length == 0)
            return 0;
        if (const int keys = dropLeadingNuls(text, length); keys > 0)
            return keys;
    }
}

int tio_write(int descriptor, const void* data, int count)
{
    const Session* session = sessionOf(descriptor);
    if (!session || !session->bound())
        return IO_ERR_BADDEV;
    const int written = count < 0 ? os::kError : os::write(session->ptyFd, data, count);
    return written < 0 ? IO_ERR_IOERROR : written;
}

int tio_cntrl(int descriptor, int command, const void* argument, void* result)
{
    Session* session = sessionOf(descriptor);
    if (!session)
        return IO_ERR_BADDEV;

    switch (command) {
    case SIO_CN_STATS_GET:
        giveBlock(result, session->stats);
        break;
    case SIO_CN_STATS_CLEAR:
        giveBlock(result, std::exchange(session->stats, {}));
        break;
    case SIO_CN_COMM_SET:
        takeBlock(session->lineSettings, argument);
        break;
    case SIO_CN_COMM_GET:
        giveBlock(result, session->lineSettings);
        break;
    case SIO_CN_TIMERS_SET:
        takeBlock(session->portBlock, argument);
        break;
    case SIO_CN_TIMERS_GET:
        giveBlock(result, session->portBlock);
        break;
    case SIO_CN_STATUS_GET:
        session->lineStatus.detail.back() = os::kTransmitterEmpty;
        giveBlock(result, session->lineStatus);
        break;
    case SIO_CN_FLAGS_GET:
        giveBlock(result, session->flags);
        break;
    case SIO_CN_FLAGS_SET:
        takeBlock(session->flags, argument);
        break;
    default:
        break;
    }
    return IO_ERR_OKAY;
}

int tioPtyFdGet(int descriptor)
{
    const Session* session = sessionOf(descriptor);
    return session ? session->ptyFd : os::kError;
}

void* tioLoginRecGet(int descriptor)
{
    const Session* session = sessionOf(descriptor);
    return session ? session->loginRecord : nullptr;
}

} // namespace korva
