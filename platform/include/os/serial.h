/// The board's serial driver: what the ports "/tyCo/N" answer beside the requests of every terminal.
///
/// Callbacks run in a task of the driver, so they may print and take semaphores. They go when the port is last closed.
#pragma once

#include "os/tty.h"

#include <array>
#include <cstdint>

namespace os {

constexpr int kSerialPorts = 36;
/// This port and those above it are on the expansion card.
constexpr int kFirstExpansionPort = 8;
/// The port through which the expansion card itself is asked and programmed.
constexpr const char* kExpansionControlDevice = "/tyCo/8";

constexpr int kSioPortNumberGet = 0x1001; ///< Returns the N of "/tyCo/N".

// The character format.
constexpr int kSioHwOptsSet = 0x1005; ///< The bits below, by value.
constexpr int kSioHwOptsGet = 0x1006; ///< int*

constexpr int kLocalLine = 0x01; ///< The modem lines are ignored.
constexpr int kReceiverOn = 0x02;
constexpr int kDataBitsMask = 0x0C;
constexpr int kTwoStopBits = 0x20;
constexpr int kParityOn = 0x40;
constexpr int kParityOdd = 0x80;

constexpr int dataBitsOption(int bits)
{
    return (bits - 5) * 4;
}
constexpr int dataBitsOf(int options)
{
    return 5 + (options & kDataBitsMask) / 4;
}

// The transmitter and the modem lines.
constexpr int kSioTxEmpty = 0x2001;       ///< Returns 1 when the last character has left.
constexpr int kSioRtsSet = 0x2003;        ///< 1 keys the line, 0 unkeys it.
constexpr int kSioDtrSet = 0x2004;        ///< 1 or 0.
constexpr int kSioLineStatusGet = 0x2005; ///< LineStatus*
constexpr int kSioBreakSet = 0x2006;      ///< 1 forces the line to space, 0 lets it back to mark.
constexpr int kSioTxFlush = 0x2008;
constexpr int kSioTxStatusGet = 0x2032;  ///< Returns 0, or nonzero when the last write was lost in a forced space.
constexpr int kSioTxDoneSemGet = 0x2046; ///< SemId*: given whenever the transmitter runs empty.
constexpr int kSioTxPolled = 0x2048;     ///< Returns `kError` for a port whose completion is that semaphore.

struct LineStatus {
    std::uint8_t lines;
    std::array<std::uint8_t, 2> detail;
};
static_assert(sizeof(LineStatus) == 3);

constexpr std::uint8_t kLineRts = 0x01;
constexpr std::uint8_t kLineDcd = 0x10;
constexpr std::uint8_t kLineCts = 0x20;
/// In the last byte of the detail.
constexpr std::uint8_t kTransmitterEmpty = 0x04;

// The receiver.
constexpr int kSioRxFlush = 0x2009;
constexpr int kSioLastRxTimeGet = 0x200D; ///< uint32_t*: the millisecond at which the last character came.
constexpr int kSioRxStatusGet = 0x2030;   ///< Returns the error bits of a `CharacterEvent` seen since it last did.
constexpr int kSioCountersReset = 0x2031;

// How the port is used.
constexpr int kSioTimersSet = 0x2002; ///< const SerialTimers*
constexpr int kSioFlagsSet = 0x2007;  ///< The bits below, by value. Others are ignored.

constexpr int kSioUseDcd = 0x20; ///< What arrives while the carrier settles is discarded.
constexpr int kSioUseRts = 0x40; ///< The line is unkeyed again `rtsOff` after a transmission.
constexpr int kSioUseCts = 0x80; ///< A transmission waits for CTS, which a far end drops when it has no room.

/// In ticks.
struct SerialTimers {
    int dcdOn;
    int rtsOn;
    int rtsOff;
};

// Settings that the driver keeps. All are set by value.
constexpr int kSioMapWordSet = 0x2013;
constexpr int kSioMapWordGet = 0x2014; ///< Returns the 16 bits.
constexpr int kSioExpansionMapWordSet = 0x2040;
constexpr int kSioPortModeSet = 0x2022;
constexpr int kSioExpansionPortModeSet = 0x2047;
constexpr int kSioInterCharTimeoutSet = 0x2045;

// The UART.
constexpr int kSioFifoControlGet = 0x2010;  ///< uint8_t*
constexpr int kSioFifoControlSet = 0x2011;  ///< By value.
constexpr int kSioUartStatusGet = 0x2012;   ///< uint8_t*: the line status register.
constexpr int kSioRxInterruptsGet = 0x2020; ///< uint64_t*
constexpr int kSioRxInterruptsReset = 0x2021;
constexpr int kSioIrigInterruptsGet = 0x2023; ///< uint64_t*
constexpr int kSioIrigInterruptsReset = 0x2024;
constexpr int kSioIicCountReset = 0x2041;
constexpr int kSioIicCountGet = 0x2042; ///< uint32_t*: transfers on the board's IIC bus, which can delay a port.

// Callbacks. A null record, or a null routine, removes one.
constexpr int kSioDcdCallbackSet = 0x200A;    ///< const CarrierCallback*
constexpr int kSioRxCallbackSet = 0x200B;     ///< const CharacterCallback*
constexpr int kSioTxCallbackSet = 0x200C;     ///< const CharacterCallback*
constexpr int kSioLevelCallbacksSet = 0x2043; ///< const LevelCallbacks*
constexpr int kSioCardCallbackSet = 0x2044;   ///< const CarrierCallback*: the card's own slot for the carrier.

// The state that a carrier callback is given.
constexpr int kCarrierPresent = 0x01;
constexpr int kCarrierLost = 0x02;

struct CarrierCallback {
    void (*routine)(int state, std::uint32_t argument);
    std::uint32_t argument;
};

struct LevelCallbacks {
    void (*cts)(int level);
    void (*lineBreak)(int level);
};

/// A character in the low byte, with the bits below.
using CharacterEvent = std::uint16_t;
constexpr CharacterEvent kDriverEvent = 0x0100; ///< Not a character: the next four bits and this one tell what.
constexpr CharacterEvent kOverrunError = 0x0200;
constexpr CharacterEvent kParityError = 0x0400;
constexpr CharacterEvent kFramingError = 0x0800;
constexpr CharacterEvent kBreakDetected = 0x1000;
constexpr CharacterEvent kDiscarded = 0x2000; ///< With `kDriverEvent`: a character that was not delivered.
constexpr CharacterEvent kOverflowError = 0x8000;

constexpr CharacterEvent kDriverEventMask = 0x1F00;
enum class DriverEvent : CharacterEvent {
    lineChange = 0x0100, ///< The line's letter, with `kLineOn`.
    dcdTimerStarted = 0x0300,
    dcdTimerCancelled = 0x0500,
    dcdTimerExpired = 0x0700,
    location = 0x0900,
    rtsTimerStarted = 0x0B00,
    rtsTimerCancelled = 0x0D00,
    rtsTimerExpired = 0x0F00,
    debug = 0x1100,
};
constexpr CharacterEvent kLineOn = 0x80;

struct CharacterCallback {
    void (*routine)(std::uint32_t argument, CharacterEvent event);
    std::uint32_t argument;
};

// The expansion card, through any of its ports.
constexpr int kSioFpgaProgram = 0x101D;  ///< const FpgaImage*. Returns 0 or the card's error code.
constexpr int kSioBoardInfoGet = 0x101F; ///< BoardInfo*

/// The card runs an image from the next power-on. Its version, such as "2.8", is what follows this marker.
constexpr const char* kFpgaVersionMarker = "KORVA PMC FPGA ";

struct FpgaImage {
    const std::uint8_t* data;
    std::uint32_t size;
};

struct BoardInfo {
    std::array<std::uint8_t, 4> reserved;
    std::uint8_t fpgaMajor;
    std::uint8_t fpgaMinor;
    std::array<std::uint8_t, 2> unused;
    char description[32];
};
static_assert(sizeof(BoardInfo) == 40);

} // namespace os
