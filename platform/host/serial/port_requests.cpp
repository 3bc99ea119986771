/*
 * Answers the control requests of a serial port. `ioctl` offers a request to four handlers in
 * turn, then to the expansion card if the port is on it, and last to `Terminal`, which fails what
 * it does not know. A handler gives nothing for a request it does not know, which is distinct from
 * an error result. Answers mostly go through the pointer in `argument`, though some are the return
 * value itself. The state lives in the port, where the code that sends and receives uses it.
 */
#include "platform/host/serial/expansion_card.h"
#include "platform/host/serial/port.h"

namespace host {
namespace {

// The bits of the UART's line status register.
constexpr std::uint8_t kUartDataReady = 0x01;
// Two bits of the register, which are set and cleared together here.
constexpr std::uint8_t kUartTransmitterEmpty = 0x60;

// The record is copied, so the caller need not keep it. An argument of 0 empties the slot, and
// callbacks still waiting for their turn then find no routine.
template <typename Record>
int install(Record& slot, std::intptr_t argument)
{
    SerialPort::driverTask().start();
    slot = argument != 0 ? *reinterpret_cast<const Record*>(argument) : Record{};
    return os::kOk;
}

} // namespace

int SerialPort::ioctl(int request, std::intptr_t argument)
{
    for (const auto kind : {&SerialPort::lineRequest, &SerialPort::settingRequest, &SerialPort::statusRequest,
                            &SerialPort::callbackRequest}) {
        // It is the presence of a result that counts, not its value, so a handler that answers 0
        // still ends the search.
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
        // The line may have put off taking output until the board next serves its devices.
        // Offering it now keeps a program that polls from seeing a transmitter that is still
        // waiting for that.
        offerOutput();
        const int lines = (rts_ ? os::kLineRts : 0) | (cts_ ? os::kLineCts : 0) | (dcd_ ? os::kLineDcd : 0);
        const std::uint8_t transmitter = transmitterEmpty() ? os::kTransmitterEmpty : 0;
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
        // Made at the first request and shared by later ones. It starts empty, so a wait lasts
        // until a transmission finishes after this.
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
        // The timers are read through the pointer, so unlike the callback requests this one has no
        // meaning for 0.
        if (argument == 0)
            return fail(EINVAL);
        timers_ = *reinterpret_cast<const os::SerialTimers*>(argument);
        return os::kOk;
    // Both requests write the same word, of which the low 16 bits are kept. It is handed back as
    // the result, not through `argument`.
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
        offerOutput();
        return transmitterEmpty() ? 1 : 0;
    case os::kSioTxStatusGet:
        return lastWriteLost_ ? 1 : 0;
    case os::kSioRxStatusGet:
        // Reading clears the errors, so each is seen by one status request only.
        return std::exchange(receiveErrors_, 0);
    case os::kSioCountersReset:
        receiveErrors_ = 0;
        return os::kOk;
    case os::kSioLastRxTimeGet:
        return answer(argument, lastReceiveTime_);
    case os::kSioUartStatusGet:
        offerOutput();
        // An idle port with nothing to read gives 0x60, and 0x61 once input is waiting.
        return answer<std::uint8_t>(argument, (readable() ? kUartDataReady : 0) |
                                                  (transmitterEmpty() ? kUartTransmitterEmpty : 0));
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
        // Both this slot and the next are called when the carrier changes, so setting one does not
        // replace the other.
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
