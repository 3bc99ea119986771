/*
 * Paces a port's output by its baud rate, passes input on, and tells the callbacks what happened.
 * `Terminal::transmit` offers waiting output to `send`, which takes what the transmitter has room
 * for and moves `lineBusyUntil_` on; while more waits, an alarm calls `transmit` again. Once the
 * last character is queued, `finishTransmission` sets the alarms that drop RTS and give the
 * semaphore, so the busy time has to be brought up to date before it. With a plug fitted, output
 * comes back through `loopBack` to `receive`, and RTS drives CTS and DCD. Callbacks run later, on
 * the driver task shared by the ports.
 */
#include "platform/host/serial/port.h"

#include <algorithm>

namespace host {
namespace {

constexpr std::size_t kCharactersToSettle = 2;

/// How far ahead of the line the transmitter's queue is kept filled, as a driver refills a UART's FIFO: at least this
/// long, and at least this many characters, so that a fast line costs a host write every few milliseconds, not one
/// for each character.
constexpr std::chrono::milliseconds kQueueAhead{10};
// With 10 bits a character, 16 characters last 16.7 ms at 9600 baud, which is more than 10 ms and
// so sets the limit. At 115,200 baud they last 1.4 ms, and the 10 ms set it.
constexpr int kQueueCharacters = 16;

constexpr int kMostBitsPerCharacter = 12;

/// The ticks that have passed once the time has, 0 for none.
std::int64_t ticksCovering(std::chrono::microseconds time)
{
    // Rounds up, so that an alarm does not ring before the time is over: 1 µs gives one tick, 0 or
    // less gives none.
    constexpr auto kTick = std::chrono::microseconds(std::chrono::seconds(1)) / kTicksPerSecond;
    return std::max<std::int64_t>(0, (time + kTick - std::chrono::microseconds(1)) / kTick);
}

} // namespace

DriverTask& SerialPort::driverTask()
{
    static auto& task = *new DriverTask("tSioDriver");
    return task;
}

// Characters

std::string_view SerialPort::narrowed(std::string_view bytes, std::string& storage) const
{
    // The result points into `bytes` or into `storage`, so both must outlive it. Its length is
    // that of `bytes`, which `send` relies on when it compares sizes. With 7 data bits the mask is
    // 0x7F, and 0xC1 becomes 0x41.
    const int bits = os::dataBitsOf(format_);
    if (bits == 8)
        return bytes;
    storage = bytes;
    for (char& byte : storage)
        byte = static_cast<char>(byte & ((1 << bits) - 1));
    return storage;
}

std::size_t SerialPort::receive(std::string_view bytes)
{
    std::string storage;
    bytes = narrowed(bytes, storage);
    // A port that is only watched has nobody to make room.
    if (hasReader() || !callbacks_.received.routine)
        bytes = bytes.substr(0, Terminal::receive(bytes));
    if (!bytes.empty())
        lastReceiveTime_ = std::chrono::duration_cast<std::chrono::milliseconds>(uptime()).count();
    receiveInterrupts_ += bytes.size();
    report(&Callbacks::received, 0, bytes);
    return bytes.size();
}

int SerialPort::bitsPerCharacter() const
{
    const int parity = (format_ & os::kParityOn) != 0 ? 1 : 0;
    const int stop = (format_ & os::kTwoStopBits) != 0 ? 2 : 1;
    return 1 + os::dataBitsOf(format_) + parity + stop;
}

std::chrono::microseconds SerialPort::characterTime() const
{
    // 10 bits at 9600 baud give 10,000,000 / 9600 = 1041 µs. The result is at least 1 µs because
    // `transmitterRoom` divides by it.
    const std::chrono::microseconds bits = std::chrono::seconds(bitsPerCharacter());
    return std::max(std::chrono::microseconds(1), bits / baudRate());
}

bool SerialPort::transmitterEmpty() const
{
    return unsent() == 0 && (!paced_ || lineBusyUntil_ <= uptime());
}

std::size_t SerialPort::transmitterRoom()
{
    if (!paced_)
        return std::string_view::npos;
    const std::chrono::microseconds now = uptime();
    // Idle time is not saved up for a later burst: a line that fell idle counts as free from now
    // on, not from when it ran empty.
    lineBusyUntil_ = std::max(lineBusyUntil_, now);
    const std::chrono::microseconds character = characterTime();
    const std::chrono::microseconds ahead =
        std::max<std::chrono::microseconds>(kQueueAhead, kQueueCharacters * character);
    // At 115,200 baud and 86 µs a character, an idle line takes 10,000 / 86 = 116 characters.
    // After a change of speed more may be queued than the new limit allows; without the floor of
    // zero the negative difference would turn into a huge count.
    return static_cast<std::size_t>(std::max<std::chrono::microseconds>(now + ahead - lineBusyUntil_, {}) / character);
}

void SerialPort::occupyTransmitter(std::size_t characters, bool moreWaiting)
{
    if (!paced_)
        return;
    const std::chrono::microseconds character = characterTime();
    lineBusyUntil_ = std::max(lineBusyUntil_, uptime()) + static_cast<std::int64_t>(characters) * character;
    if (!moreWaiting || transmitterRoom_.running())
        return;
    // Refilled when half the queue has gone.
    const std::chrono::microseconds ahead =
        std::max<std::chrono::microseconds>(kQueueAhead, kQueueCharacters * character);
    // If 116 characters of 86 µs were just queued, they last 9976 µs, and the alarm is set 4976 µs
    // ahead, rounded up to whole ticks.
    transmitterRoom_.start(ticksCovering(lineBusyUntil_ - ahead / 2 - uptime()), [this] { transmit(); });
}

std::size_t SerialPort::send(std::string_view offered)
{
    const std::string_view bytes = offered.substr(0, transmitterRoom());
    std::string storage;
    std::string_view sent = narrowed(bytes, storage);
    lastWriteLost_ = space_;
    // During a break the characters are used up and still take their time, but reach neither the
    // line nor the plug.
    if (!space_ && !plugged_ && !sent.empty())
        sent = sent.substr(0, Terminal::send(sent));
    report(&Callbacks::sent, 0, sent);
    if (!space_ && plugged_)
        loopBack(sent);
    if (!sent.empty())
        keepTransmitting();
    // What the line itself could not take, it asks for again when it can.
    occupyTransmitter(sent.size(), sent.size() == bytes.size() && bytes.size() < offered.size());
    if (sent.size() == offered.size() && !sent.empty())
        finishTransmission();
    return sent.size();
}

void SerialPort::loopBack(std::string_view bytes)
{
    // With two characters still to settle, "abc" is reported as discarded "ab", and only "c" goes
    // on to `receive`.
    const std::string_view lost = bytes.substr(0, unsettled_);
    unsettled_ -= lost.size();
    report(&Callbacks::received, os::kDriverEvent | os::kDiscarded, lost);
    bytes.remove_prefix(lost.size());

    // A plug cannot hold anything back.
    if (receive(bytes) < bytes.size())
        receiveError(os::kOverrunError);
}

void SerialPort::keepTransmitting()
{
    transmitterEmptied_.cancel();
    if (rtsTimer_.running()) {
        rtsTimer_.cancel();
        reportEvent(os::DriverEvent::rtsTimerCancelled);
    }
}

void SerialPort::finishTransmission()
{
    const std::chrono::microseconds left =
        paced_ ? std::max(lineBusyUntil_ - uptime(), std::chrono::microseconds{}) : std::chrono::microseconds{};
    if (rts_ && (flags_ & os::kSioUseRts) != 0) {
        // Those who poll a port first wait as long as the characters would take at the most bits each, and expect it
        // still to be keyed. A card drops it once its queue has gone.
        const std::chrono::microseconds keyed = onCard() ? left : left * kMostBitsPerCharacter / bitsPerCharacter();
        // On the main board, 100 characters of 10 bits at 9600 baud leave 104,100 µs, which become
        // 104,100 * 12 / 10 = 124,920 µs. The delay from the timers comes on top, at least one
        // tick.
        reportEvent(os::DriverEvent::rtsTimerStarted);
        rtsTimer_.start(ticksCovering(keyed) + std::max(timers_.rtsOff, 1), [this] {
            reportEvent(os::DriverEvent::rtsTimerExpired);
            setRts(false);
        });
    }
    // There is no semaphore until a program has asked for it with `kSioTxDoneSemGet`.
    if (transmitterEmpty_ == os::SemId::none)
        return;
    if (left > std::chrono::microseconds{})
        transmitterEmptied_.start(ticksCovering(left), [this] { os::semGive(transmitterEmpty_); });
    else
        interrupt([this] { os::semGive(transmitterEmpty_); });
}

void SerialPort::flushOutput()
{
    // What the transmitter already holds now ends the transmission. As `send` finishes only when
    // it took the whole offer, RTS would otherwise stay on and the semaphore would not be given.
    const bool dropped = unsent() > 0;
    Terminal::flushOutput();
    if (dropped)
        finishTransmission();
}

void SerialPort::receiveError(os::CharacterEvent error)
{
    // Errors add up until a status request reads them. The callback gets them with a zero
    // character, since `report` ignores an empty string.
    receiveErrors_ |= error;
    report(&Callbacks::received, error, std::string(1, '\0'));
}

// Modem lines

void SerialPort::setRts(bool on)
{
    if (rtsTimer_.running()) {
        rtsTimer_.cancel();
        reportEvent(os::DriverEvent::rtsTimerCancelled);
    }
    // Setting the state it already has still cancels the timer above, so a program can keep RTS on
    // past the delayed drop.
    if (std::exchange(rts_, on) == on)
        return;
    reportLine('R', on);
    if (plugged_) {
        unsettled_ = on && (flags_ & os::kSioUseDcd) != 0 ? kCharactersToSettle : 0;
        setFarEnd(on, on);
    }
}

void SerialPort::setFarEnd(bool clearToSend, bool carrier)
{
    // Only changes are reported, so a line may call this as often as it looks at its far end.
    if (std::exchange(cts_, clearToSend) != clearToSend) {
        reportLine('C', clearToSend);
        if (callbacks_.levels.cts)
            driverTask().post([this, clearToSend] {
                if (callbacks_.levels.cts)
                    callbacks_.levels.cts(clearToSend ? 1 : 0);
            });
    }
    if (std::exchange(dcd_, carrier) == carrier)
        return;
    reportLine((flags_ & os::kSioUseDcd) != 0 ? 'D' : 'd', carrier);
    for (const os::CarrierCallback* callback : {&callbacks_.carrier, &callbacks_.cardCarrier}) {
        if (callback->routine)
            driverTask().post([callback, carrier] {
                if (callback->routine)
                    callback->routine(carrier ? os::kCarrierPresent : os::kCarrierLost, callback->argument);
            });
    }
}

void SerialPort::setSpace(bool on)
{
    // Without a plug nobody sees the break, but `send` drops characters while it lasts.
    if (std::exchange(space_, on) == on || !plugged_)
        return;
    if (on)
        receiveError(os::kBreakDetected);
    if (callbacks_.levels.lineBreak)
        driverTask().post([this, on] {
            if (callbacks_.levels.lineBreak)
                callbacks_.levels.lineBreak(on ? 1 : 0);
        });
}

void SerialPort::setInUse(bool inUse)
{
    if (!inUse) {
        // The callbacks go first, so that the changes below are not reported to a program that has
        // closed the port. Format and baud rate stay for the next one.
        callbacks_ = {};
        flags_ = 0;
        setSpace(false);
        setRts(false);
        flushInput();
        receiveErrors_ = 0;
    }
    Terminal::setInUse(inUse);
}

// Callbacks. Each is looked up again when its turn comes, so that none is called after it was removed.

void SerialPort::report(os::CharacterCallback Callbacks::*callback, os::CharacterEvent bits,
                        std::string_view characters)
{
    const os::CharacterCallback* slot = &(callbacks_.*callback);
    if (!slot->routine || characters.empty())
        return;
    // The characters are copied because the caller's view may be gone when the task runs. The slot
    // is tested for each character, as a callback may remove itself halfway. The cast to unsigned
    // keeps a character such as 0xFF from spilling into the event bits.
    driverTask().post([slot, bits, characters = std::string(characters)] {
        for (const char character : characters) {
            if (slot->routine)
                slot->routine(slot->argument, bits | static_cast<std::uint8_t>(character));
        }
    });
}

void SerialPort::reportEvent(os::DriverEvent event, char value)
{
    // Driver events share the callback for received characters and are told apart by their bits;
    // without that callback they are dropped.
    report(&Callbacks::received, static_cast<os::CharacterEvent>(event), {&value, 1});
}

void SerialPort::reportLine(char letter, bool on)
{
    reportEvent(os::DriverEvent::lineChange, static_cast<char>(on ? letter | os::kLineOn : letter));
}

} // namespace host
