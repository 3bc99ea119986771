#include "platform/host/serial/port.h"

#include <algorithm>

namespace host {
namespace {

constexpr std::size_t kCharactersToSettle = 2;
constexpr int kMostBitsPerCharacter = 12;

} // namespace

DriverTask& SerialPort::driverTask()
{
    static auto& task = *new DriverTask("tSioDriver");
    return task;
}

// Characters

std::string_view SerialPort::narrowed(std::string_view bytes, std::string& storage) const
{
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

std::size_t SerialPort::send(std::string_view bytes)
{
    std::string storage;
    std::string_view sent = narrowed(bytes, storage);
    lastWriteLost_ = space_;
    if (!space_ && !plugged_)
        sent = sent.substr(0, Terminal::send(sent));
    report(&Callbacks::sent, 0, sent);
    if (!space_ && plugged_)
        loopBack(sent);
    if (sent.size() == bytes.size())
        finishTransmission(sent.size());
    return sent.size();
}

void SerialPort::loopBack(std::string_view bytes)
{
    const std::string_view lost = bytes.substr(0, unsettled_);
    unsettled_ -= lost.size();
    report(&Callbacks::received, os::kDriverEvent | os::kDiscarded, lost);
    bytes.remove_prefix(lost.size());

    // A plug cannot hold anything back.
    if (receive(bytes) < bytes.size())
        receiveError(os::kOverrunError);
}

void SerialPort::finishTransmission(std::size_t characters)
{
    if (rts_ && (flags_ & os::kSioUseRts) != 0) {
        // Those who poll a port first wait as long as the characters would take, and expect it still to be keyed.
        const std::int64_t onTheLine = onCard() ? 0 : characters * kMostBitsPerCharacter * kTicksPerSecond / baudRate();
        reportEvent(os::DriverEvent::rtsTimerStarted);
        rtsTimer_.start(onTheLine + std::max(timers_.rtsOff, 1), [this] {
            reportEvent(os::DriverEvent::rtsTimerExpired);
            setRts(false);
        });
    }
    if (transmitterEmpty_ != os::SemId::none)
        interrupt([this] { os::semGive(transmitterEmpty_); });
}

void SerialPort::receiveError(os::CharacterEvent error)
{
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
    driverTask().post([slot, bits, characters = std::string(characters)] {
        for (const char character : characters) {
            if (slot->routine)
                slot->routine(slot->argument, bits | static_cast<std::uint8_t>(character));
        }
    });
}

void SerialPort::reportEvent(os::DriverEvent event, char value)
{
    report(&Callbacks::received, static_cast<os::CharacterEvent>(event), {&value, 1});
}

void SerialPort::reportLine(char letter, bool on)
{
    reportEvent(os::DriverEvent::lineChange, static_cast<char>(on ? letter | os::kLineOn : letter));
}

} // namespace host
