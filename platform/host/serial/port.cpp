#include "platform/host/serial/port.h"

#include "platform/host/serial/driver_task.h"
#include "platform/host/serial/expansion_card.h"

#include <algorithm>

namespace host {
namespace {

constexpr std::size_t kCharactersToSettle = 2;
constexpr int kMostBitsPerCharacter = 12;

// The bits of the UART's line status register.
constexpr std::uint8_t kUartDataReady = 0x01;
constexpr std::uint8_t kUartTransmitterEmpty = 0x60;

DriverTask& driverTask()
{
    static auto& task = *new DriverTask("tSioDriver");
    return task;
}

template <typename Record>
int install(Record& slot, std::intptr_t argument)
{
    driverTask().start();
    slot = argument != 0 ? *reinterpret_cast<const Record*>(argument) : Record{};
    return os::kOk;
}

} // namespace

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

// Requests

int SerialPort::ioctl(int request, std::intptr_t argument)
{
    for (const auto kind : {&SerialPort::lineRequest, &SerialPort::settingRequest, &SerialPort::statusRequest,
                            &SerialPort::callbackRequest}) {
        if (const std::optional<int> result = (this->*kind)(request, argument))
            return *result;
    }
    if (const std::optional<int> result = onCard() ? expansionCardRequest(request, argument) : std::nullopt)
        return *result;
    return Terminal::ioctl(request, argument);
}

std::optional<int> SerialPort::lineRequest(int request, std::intptr_t argument)
{
    switch (request) {
    case os::kSioRtsSet:
        setRts(argument != 0);
        return os::kOk;
    case os::kSioBreakSet:
        setSpace(argument != 0);
        return os::kOk;
    case os::kSioLineStatusGet: {
        const int lines = (rts_ ? os::kLineRts : 0) | (cts_ ? os::kLineCts : 0) | (dcd_ ? os::kLineDcd : 0);
        const std::uint8_t transmitter = unsent() == 0 ? os::kTransmitterEmpty : 0;
        return answer(argument, os::LineStatus{static_cast<std::uint8_t>(lines), {0, transmitter}});
    }
    case os::kSioTxFlush:
        flushOutput();
        return os::kOk;
    case os::kSioRxFlush:
        receiveErrors_ = 0;
        flushInput();
        return os::kOk;
    case os::kSioTxPolled:
        return onCard() ? os::kError : os::kOk;
    case os::kSioTxDoneSemGet:
        if (transmitterEmpty_ == os::SemId::none)
            transmitterEmpty_ = os::semBCreate(os::Queueing::priority, os::SemState::empty);
        return answer(argument, transmitterEmpty_);
    default:
        return std::nullopt;
    }
}

std::optional<int> SerialPort::settingRequest(int request, std::intptr_t argument)
{
    switch (request) {
    case os::kSioHwOptsSet:
        format_ = static_cast<int>(argument);
        return os::kOk;
    case os::kSioHwOptsGet:
        return answer(argument, format_);
    case os::kSioFlagsSet:
        flags_ = static_cast<int>(argument);
        return os::kOk;
    case os::kSioTimersSet:
        if (argument == 0)
            return fail(EINVAL);
        timers_ = *reinterpret_cast<const os::SerialTimers*>(argument);
        return os::kOk;
    case os::kSioMapWordSet:
    case os::kSioExpansionMapWordSet:
        mapWord_ = static_cast<std::uint16_t>(argument);
        return os::kOk;
    case os::kSioMapWordGet:
        return mapWord_;
    case os::kSioFifoControlSet:
        fifoControl_ = static_cast<std::uint8_t>(argument);
        return os::kOk;
    case os::kSioFifoControlGet:
        return answer(argument, fifoControl_);
    // These act on hardware that nothing here can observe.
    case os::kSioDtrSet:
    case os::kSioPortModeSet:
    case os::kSioExpansionPortModeSet:
    case os::kSioInterCharTimeoutSet:
        return os::kOk;
    default:
        return std::nullopt;
    }
}

std::optional<int> SerialPort::statusRequest(int request, std::intptr_t argument)
{
    switch (request) {
    case os::kSioPortNumberGet:
        return number_;
    case os::kSioTxEmpty:
        return unsent() == 0 ? 1 : 0;
    case os::kSioTxStatusGet:
        return lastWriteLost_ ? 1 : 0;
    case os::kSioRxStatusGet:
        return std::exchange(receiveErrors_, 0);
    case os::kSioCountersReset:
        receiveErrors_ = 0;
        return os::kOk;
    case os::kSioLastRxTimeGet:
        return answer(argument, lastReceiveTime_);
    case os::kSioUartStatusGet:
        return answer<std::uint8_t>(argument,
                                    (readable() ? kUartDataReady : 0) | (unsent() == 0 ? kUartTransmitterEmpty : 0));
    case os::kSioRxInterruptsGet:
        return answer(argument, receiveInterrupts_);
    case os::kSioRxInterruptsReset:
        receiveInterrupts_ = 0;
        return os::kOk;
    // No time signal is connected, and nothing else uses the bus.
    case os::kSioIrigInterruptsGet:
        return answer<std::uint64_t>(argument, 0);
    case os::kSioIicCountGet:
        return answer<std::uint32_t>(argument, 0);
    case os::kSioIrigInterruptsReset:
    case os::kSioIicCountReset:
        return os::kOk;
    default:
        return std::nullopt;
    }
}

std::optional<int> SerialPort::callbackRequest(int request, std::intptr_t argument)
{
    switch (request) {
    case os::kSioDcdCallbackSet:
        return install(callbacks_.carrier, argument);
    case os::kSioCardCallbackSet:
        return install(callbacks_.cardCarrier, argument);
    case os::kSioLevelCallbacksSet:
        return install(callbacks_.levels, argument);
    case os::kSioRxCallbackSet:
        return install(callbacks_.received, argument);
    case os::kSioTxCallbackSet:
        return install(callbacks_.sent, argument);
    default:
        return std::nullopt;
    }
}

} // namespace host
