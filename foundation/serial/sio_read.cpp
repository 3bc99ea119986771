/*
 * Reads from a serial channel, or passes the call on to the HDLC driver. Each serial `sio_read`
 * makes one `Reading`, whose `run` chooses the way of waiting from the port block: `rxMsg` limits
 * the whole call, `rxChar` the silence after a character, and 0 or less switches either off.
 * Unless both are off, characters are only counted during the wait and fetched at the end by
 * `take`, so a time-out leaves them in the port. `IC_timer_valid` carries a silence that is still
 * running from one call to the next.
 */
#include "foundation/serial/channel.h"
#include "foundation/time/clock.h"
#include "os/clock.h"

#include <algorithm>
#include <span>

namespace korva {
namespace {

using Bytes = std::span<std::uint8_t>;

/// One call of `sio_read`. Counts of characters are negative once the device has failed.
class Reading {
public:
    Reading(sio_chan& channel, Bytes buffer)
        : channel_(channel), buffer_(buffer), wanted_(static_cast<int>(buffer.size()))
    {
    }

    int run()
    {
        const int total = channel_.port_block.rxMsg;
        const int silence = channel_.port_block.rxChar;
        const int waiting = countWaiting();
        if (waiting < 0 || channel_.has(kSioReadNoWait))
            return take(waiting);
        if (total <= 0)
            return silence <= 0 ? untilFull() : untilSilence(waiting, silence);
        return silence <= 0 ? untilFullOrTimeout(waiting, total) : untilSilenceOrTimeout(waiting, silence, total);
    }

private:
    int untilFull()
    {
        for (Bytes rest = buffer_; !rest.empty();) {
            const int length = readWithErr(rest);
            if (length <= 0)
                return IO_ERR_IOERROR;
            rest = rest.subspan(length);
        }
        return wanted_;
    }

    int untilSilence(int waiting, int silence)
    {
        // The -1 lets the first pass run. If 3 of 10 wanted characters have come and there are
        // still 3 after `silence` ticks, the loop ends and 3 are returned. While there are none,
        // the wait has no limit.
        for (int before = -1; waiting != before && incomplete(waiting);) {
            before = waiting;
            waiting = awaitChange(before, before == 0 ? os::kWaitForever : silence);
        }
        return take(waiting);
    }

    int untilFullOrTimeout(int waiting, int total)
    {
        while (incomplete(waiting)) {
            const int left = total - elapsed();
            if (left <= 0)
                return IO_ERR_TIMEOUT;
            waiting = awaitChange(waiting, left);
        }
        return take(waiting);
    }

    /// The silence is counted from the last character, which may have come before this call.
    int untilSilenceOrTimeout(int waiting, int silence, int total)
    {
        const bool mapped = os::ioctl(channel_.fd, os::kSioMapWordGet) != 0;
        const bool underWay = waiting > 0 || channel_.IC_timer_valid;
        // Only the first wait is shortened: with a silence of 10 and the last character 4 ticks
        // ago it is 6, and after that 10 again.
        for (int interval = underWay ? silenceLeft(silence) : silence; incomplete(waiting); interval = silence) {
            const int before = waiting;
            waiting = awaitChange(before, mapped ? interval + 1 : interval);
            // An interval without change ends the message. If nothing is waiting, that holds only
            // when a silence was under way and there is no map word; the call then returns 0.
            if (waiting != before)
                channel_.IC_timer_valid = true;
            else if (waiting > 0 || (underWay && !mapped))
                break;
            // Tested only after a wait, so the limit can be overrun: with a `total` of 20, a
            // `silence` of 15, no map word and an idle port, the time-out comes after 30 ticks.
            if (incomplete(waiting) && elapsed() >= total)
                return IO_ERR_TIMEOUT;
        }
        const int result = take(waiting);
        // Called for the note it leaves in `IC_timer_valid`, from which the next call learns
        // whether the silence is still running.
        silenceLeft(silence);
        return result;
    }

    /// Also notes whether there is any.
    int silenceLeft(int silence)
    {
        std::uint32_t lastCharacter = 0;
        os::ioctl(channel_.fd, os::kSioLastRxTimeGet, &lastCharacter);
        // The unsigned difference survives a wrap of the counter: from 0xFFFFFFFE to 3 it is 5.
        const std::uint32_t silent = rtc_counter() - lastCharacter;
        channel_.IC_timer_valid = silent < static_cast<std::uint32_t>(silence);
        return channel_.IC_timer_valid ? silence - static_cast<int>(silent) : 0;
    }

    // False for a failure too, so that the waiting loops end and `take` returns the code.
    [[nodiscard]] bool incomplete(int waiting) const { return waiting >= 0 && waiting < wanted_; }
    [[nodiscard]] int elapsed() const { return static_cast<int>(os::tickGet() - start_); }

    [[nodiscard]] int countWaiting() const
    {
        int waiting = 0;
        return os::ioctl(channel_.fd, os::kFioNread, &waiting) == os::kError ? IO_ERR_IOERROR : waiting;
    }

    /// The number of waiting characters once it is no longer `known`, or after the time.
    [[nodiscard]] int awaitChange(int known, int ticks) const
    {
        // The kernel can only wait for a first character. That spares an idle port the polling.
        if (known == 0)
            return os::select(channel_.fd, ticks) == os::kError ? IO_ERR_IOERROR : countWaiting();
        int waiting = known;
        for (; ticks > 0 && waiting == known; --ticks) {
            os::taskDelay(1);
            waiting = countWaiting();
        }
        return waiting;
    }

    int take(int waiting)
    {
        if (waiting <= 0)
            return waiting;
        const int length = std::min(waiting, wanted_);
        return readWithErr(buffer_.first(length)) == length ? length : IO_ERR_IOERROR;
    }

    // The status is asked for before and after, so that characters which arrived with an error are
    // not reported as good.
    int readWithErr(Bytes buffer)
    {
        if (receiveFailed())
            return IO_ERR_IOERROR;
        const int length = os::read(channel_.fd, buffer.data(), buffer.size());
        return receiveFailed() ? IO_ERR_IOERROR : length;
    }

    bool receiveFailed()
    {
        if (!channel_.has(kSioCheckErrors))
            return false;
        channel_.stats.receiveStatus = os::ioctl(channel_.fd, os::kSioRxStatusGet);
        return channel_.stats.receiveStatus != 0;
    }

    sio_chan& channel_;
    Bytes buffer_;
    int wanted_;
    std::uint32_t start_ = os::tickGet();
};

} // namespace

int sio_read(int descriptor, void* buffer, int count)
{
    // Comes before the descriptor is looked up, so a count of 0 succeeds even with a bad one.
    if (count <= 0)
        return count == 0 ? 0 : IO_ERR_IOERROR;
    sio_chan* channel = channelOf(descriptor);
    if (!channel)
        return IO_ERR_BADDEV;
    if (channel->isHdlc())
        return os::hdlc_read(channel->hdlcPort(), buffer, count);

    const int result = Reading(*channel, Bytes(static_cast<std::uint8_t*>(buffer), count)).run();
    if (channel->onCard())
        channel->sendTimers();
    return result;
}

} // namespace korva
