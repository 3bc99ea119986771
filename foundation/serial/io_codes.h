/// The results, open flags, control commands and blocks that serial ports and remote terminals have in common.
#pragma once

#include "foundation/support/big_endian.h"
#include "os/serial.h"

#include <array>
#include <cstdint>
#include <optional>

namespace korva {

constexpr int IO_ERR_OKAY = 0;
constexpr int IO_ERR_INUSE = -1;
constexpr int IO_ERR_BADDEV = -2;
constexpr int IO_ERR_IOERROR = -3;
constexpr int IO_ERR_BADNAME = -4;
constexpr int IO_ERR_TIMEOUT = -5;
constexpr int IO_ERR_BADOP = -6;
constexpr int IO_ERR_NOMEMORY = -7;
constexpr int IO_ERR_BADMODE = -8;
constexpr int IO_ERR_NOHARDWARE = -9;
constexpr int IO_ERR_INVLD_BR = -10;
constexpr int IO_ERR_XCHNG = -11;
constexpr int IO_ERR_NOMSG = -12;
constexpr int IO_ERR_EXP_NOT_MAPPED = -13;

/// The code's name, or "IO_ERR_UNKNOWN".
const char* sio_ioError(int code);

// Open flags.
constexpr int kSioRead = 0x001;
constexpr int kSioWrite = 0x002;
constexpr int kSioReadWrite = kSioRead | kSioWrite;
constexpr int kSioNoCompletion = 0x004; ///< Overrides `kSioWaitSent`.
constexpr int kSioXonXoff = 0x018;      ///< Both bits.
constexpr int kSioModem = os::kSioUseDcd;
constexpr int kSioKeyLine = os::kSioUseRts;  ///< Raise RTS to transmit.
constexpr int kSioKeyFirst = os::kSioUseCts; ///< Key, then write, then check that the write went out.
constexpr int kSioWaitSent = 0x100;
constexpr int kSioWaitIfBusy = 0x200;
constexpr int kSioReadNoWait = 0x400;
constexpr int kSioCheckErrors = 0x800; ///< A receive error fails the read.

// Control commands, with what they take as the argument or give as the result. A word is a plain `int`.
constexpr int SIO_CN_STATS_GET = 0;   ///< Result: sio_stats
constexpr int SIO_CN_STATS_CLEAR = 1; ///< Result: sio_stats, or null.
constexpr int SIO_CN_RTS_ON = 2;
constexpr int SIO_CN_RTS_OFF = 3;
constexpr int SIO_CN_DTR_ON = 4;
constexpr int SIO_CN_DTR_OFF = 6;
constexpr int SIO_CN_FLUSH_INPUT = 8;
constexpr int SIO_CN_FLUSH_OUTPUT = 9;
constexpr int SIO_CN_INPUT_COUNT = 11;  ///< Result: a word.
constexpr int SIO_CN_COMM_SET = 12;     ///< Argument: sio_line_settings
constexpr int SIO_CN_TIMERS_SET = 13;   ///< Argument: sio_port_block
constexpr int SIO_CN_TIMERS_GET = 14;   ///< Result: sio_port_block
constexpr int SIO_CN_STATUS_GET = 15;   ///< Result: os::LineStatus
constexpr int SIO_CN_COMM_GET = 16;     ///< Result: sio_line_settings
constexpr int SIO_CN_RTS_PULSE = 18;    ///< Argument: a word of ticks.
constexpr int SIO_CN_LAST_RX_TIME = 20; ///< Result: a word of `rtc_counter`.
constexpr int SIO_CN_DCD_CALLBACK = 22; ///< Argument: os::CarrierCallback
constexpr int SIO_CN_RX_CALLBACK = 23;  ///< Argument: os::CharacterCallback
constexpr int SIO_CN_TX_CALLBACK = 24;  ///< Argument: os::CharacterCallback
constexpr int SIO_CN_SPACE = 26;
constexpr int SIO_CN_MARK = 27;
constexpr int SIO_CN_FLAGS_GET = 30;    ///< Result: a word.
constexpr int SIO_CN_FLAGS_SET = 31;    ///< Argument: a word.
constexpr int SIO_CN_SPLIT_BAUD = 32;   ///< Argument: two 16-bit rates. Always refused.
constexpr int SIO_CN_AUX_GET = 33;      ///< Result: sio_aux_block
constexpr int SIO_CN_FIFO_GET = 35;     ///< Result: a byte.
constexpr int SIO_CN_FIFO_SET = 36;     ///< Argument: `byValue`
constexpr int SIO_CN_MAP_WORD_SET = 37; ///< Argument: `byValue`
constexpr int SIO_CN_UART_STATUS = 38;  ///< Result: a byte.
constexpr int SIO_CN_RX_INTS_GET = 39;  ///< Result: uint64_t
constexpr int SIO_CN_RX_INTS_RESET = 40;
constexpr int SIO_CN_PORT_MODE_SET = 41;   ///< Argument: `byValue`
constexpr int SIO_CN_RX_BUFFER_SET = 42;   ///< The size is the word at the result pointer.
constexpr int SIO_CN_TX_BUFFER_SET = 43;   ///< Likewise.
constexpr int SIO_CN_LEVEL_CALLBACKS = 44; ///< Argument: os::LevelCallbacks
constexpr int SIO_CN_MAP_WORD_GET = 45;    ///< Result: a word.

/// For commands whose argument is the value itself.
inline const void* byValue(std::uintptr_t value)
{
    return reinterpret_cast<const void*>(value);
}

// What `SIO_CN_STATUS_GET` adds to the lines.
constexpr std::uint8_t kLineOpenForReading = 0x02;
constexpr std::uint8_t kLineOpenForWriting = 0x04;

struct sio_stats {
    std::array<be32, 6> counters;
    be32 receiveStatus;
    be32 reserved;
};
static_assert(sizeof(sio_stats) == 32);

/// Times in ticks. A time-out of 0 is none.
struct sio_port_block {
    sbe32 dcdOn;
    sbe32 rtsOn; ///< From keying the line to transmitting.
    sbe32 rtsOff;
    sbe32 rxChar; ///< The silence that ends a read.
    sbe32 rxMsg;  ///< The time-out of a whole read.
    sbe32 txMsg;
    sbe32 openWait;  ///< For `kSioWaitIfBusy`.
    sbe32 closeWait; ///< Kept, and not used.
    std::array<sbe32, 8> reserved;
};
static_assert(sizeof(sio_port_block) == 64);

using sio_aux_block = std::array<std::uint8_t, 14>;

struct sio_line_settings {
    std::uint8_t control; ///< The data bits less five, and a parity.
    std::uint8_t stopBits;
    std::uint8_t baudCode;
};
static_assert(sizeof(sio_line_settings) == 3);

constexpr std::uint8_t kControlDataBits = 0x03;
constexpr std::uint8_t kControlParity = 0x1C;
constexpr std::uint8_t kEvenParity = 0x00;
constexpr std::uint8_t kOddParity = 0x04;
constexpr std::uint8_t kForcedParity = 0x08;
constexpr std::uint8_t kNoParity = 0x10;
constexpr std::uint8_t kOneStopBit = 7;
constexpr std::uint8_t kTwoStopBits = 15;
constexpr int kFewestDataBits = 5;

/// The rates in the order of their codes.
constexpr std::array<int, 18> kBaudRates = {50,   110,  134,  200,   300, 600, 1200,  1050,   2400,
                                            4800, 7200, 9600, 38400, 75,  150, 19200, 115200, 57600};

constexpr std::optional<std::uint8_t> baudCodeOf(int rate)
{
    for (std::size_t code = 0; code < kBaudRates.size(); ++code)
        if (kBaudRates[code] == rate)
            return static_cast<std::uint8_t>(code);
    return std::nullopt;
}

constexpr sio_line_settings k9600Baud8N1 = {kNoParity | (8 - kFewestDataBits), kOneStopBit, *baudCodeOf(9600)};

/// A code's rate as text, or null.
const char* baudRate(int code);

} // namespace korva
