/// A serial port: a terminal with a character format, modem lines and the driver's requests.
///
/// As a UART's transmitter, the port sends no faster than its baud rate and character format allow, by the board's
/// clock: what the transmitter cannot take yet waits in the terminal's output, and a writer who fills that waits.
#pragma once

#include "os/serial.h"
#include "platform/host/serial/driver_task.h"
#include "platform/host/serial/terminal.h"

#include <optional>

namespace host {

class SerialPort : public Terminal {
public:
    explicit SerialPort(int number) : number_(number) {}

    /// Leads TX to RX, and RTS to CTS and DCD, in place of the line.
    void fitPlug() { plugged_ = true; }
    [[nodiscard]] bool plugged() const { return plugged_; }
    /// The lines that the far end drives.
    void setFarEnd(bool clearToSend, bool carrier);

    std::size_t receive(std::string_view bytes) override;
    int ioctl(int request, std::intptr_t argument) override;

    /// Where the callbacks of all ports run.
    static DriverTask& driverTask();

    /// A character's start bit, data bits, parity bit and stop bits.
    [[nodiscard]] int bitsPerCharacter() const;
    /// How long a character takes on the line.
    [[nodiscard]] std::chrono::microseconds characterTime() const;
    /// From now on the transmitter takes whatever it is given: for the last output, once the board's clock stops.
    void stopPacing() { paced_ = false; }

private:
    struct Callbacks {
        os::CarrierCallback carrier;
        os::CarrierCallback cardCarrier;
        os::LevelCallbacks levels;
        os::CharacterCallback received;
        os::CharacterCallback sent;
    };

    std::size_t send(std::string_view bytes) override;
    void setInUse(bool inUse) override;
    /// What the transmitter has queued still leaves, and then it runs empty.
    void flushOutput() override;

    /// Nothing waits to be sent, and the last character has left the line.
    [[nodiscard]] bool transmitterEmpty() const;
    /// How many characters the transmitter's queue takes now.
    [[nodiscard]] std::size_t transmitterRoom();
    /// The queue took the characters. With more waiting, the port offers them once the line has made room.
    void occupyTransmitter(std::size_t characters, bool moreWaiting);
    void loopBack(std::string_view bytes);
    /// More characters follow the last: what was due once it had left waits for the new last.
    void keepTransmitting();
    /// Once the last character has left the line.
    void finishTransmission();
    [[nodiscard]] std::string_view narrowed(std::string_view bytes, std::string& storage) const;
    [[nodiscard]] bool onCard() const { return number_ >= os::kFirstExpansionPort; }

    void setRts(bool on);
    void setSpace(bool on);
    void receiveError(os::CharacterEvent error);
    void report(os::CharacterCallback Callbacks::*callback, os::CharacterEvent bits, std::string_view characters);
    void reportEvent(os::DriverEvent event, char value = 0);
    void reportLine(char letter, bool on);

    // Each gives nothing for a request that is not of its kind.
    std::optional<int> lineRequest(int request, std::intptr_t argument);
    std::optional<int> settingRequest(int request, std::intptr_t argument);
    std::optional<int> statusRequest(int request, std::intptr_t argument);
    std::optional<int> callbackRequest(int request, std::intptr_t argument);

    int number_;
    bool plugged_ = false;

    int format_ = os::kLocalLine | os::kReceiverOn | os::dataBitsOption(8);
    int flags_ = 0;
    os::SerialTimers timers_{};
    std::uint16_t mapWord_ = 0;
    std::uint8_t fifoControl_ = 0;

    bool rts_ = false;
    bool cts_ = false;
    bool dcd_ = false;
    bool space_ = false;
    Alarm rtsTimer_;
    std::size_t unsettled_ = 0; ///< Characters that the carrier still needs to settle.

    bool paced_ = true;
    std::chrono::microseconds lineBusyUntil_{}; ///< By `uptime`: when the last character queued has left.
    Alarm transmitterRoom_;
    Alarm transmitterEmptied_;

    bool lastWriteLost_ = false;
    os::SemId transmitterEmpty_ = os::SemId::none;
    int receiveErrors_ = 0;
    std::uint32_t lastReceiveTime_ = 0;
    std::uint64_t receiveInterrupts_ = 0;

    Callbacks callbacks_{};
};

/// Every port has its hardware, whether or not it has a device.
SerialPort& serialPort(int number);
/// Registers the port's device "/tyCo/N". False when it has one.
bool addSerialDevice(int number);
/// Makes port 0 the console, with the options of a terminal.
void openConsole();

} // namespace host
