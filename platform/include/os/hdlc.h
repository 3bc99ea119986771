/// The board's HDLC driver. Channels 0 and 1 are on the main board, 2 and 3 on the expansion card.
///
/// Calls give `kError` and set the error number when they fail. Callbacks run in tasks of the driver, and may wait.
#pragma once

#include "os/kernel.h"

#include <array>
#include <cstdint>

namespace os {

constexpr int kHdlcChannels = 4;
constexpr int kHdlcMaxFrame = 600;

int hdlc_open(int channel, int flags, bool cardUsable, int partition);
/// Lets the last frame leave, and removes the channel's callbacks.
int hdlc_close(int channel);
/// One frame, cut to the buffer; 0 when none came within the receive message time.
int hdlc_read(int channel, void* buffer, int capacity);
/// Waits until the previous frame has left, but not for this one.
int hdlc_write(int channel, const void* frame, int length);
int hdlc_ioctl(int channel, int request, const void* argument, void* result);
/// As `hdlc_write`, but returns `kOk`.
int korva8360sendHDLCFrame(int channel, const void* frame, int length);

constexpr int kHdlcRestartReceiver = 0;
constexpr int kHdlcStatisticsGet = 3;          ///< Result: HdlcStatistics
constexpr int kHdlcConfigure = 5;              ///< Argument: HdlcConfiguration
constexpr int kHdlcRemoteAddressSet = 6;       ///< Argument: HdlcAddress
constexpr int kHdlcTxHistoryGet = 7;           ///< Result: HdlcTxHistory
constexpr int kHdlcRxHistoryGet = 8;           ///< Result: HdlcRxHistory
constexpr int kHdlcRxTraceSet = 0x200B;        ///< Argument: HdlcTrace
constexpr int kHdlcTxTraceSet = 0x200C;        ///< Argument: HdlcTrace
constexpr int kHdlcReceiveRoutineSet = 0x200E; ///< Argument: an HdlcReceiveRoutine itself, or null.

struct HdlcAddress {
    std::uint8_t high;
    std::uint8_t low;
};

/// Times are in milliseconds. A receive message time of 0 does not wait.
struct HdlcConfiguration {
    HdlcAddress local;
    std::uint16_t preambleFlags;
    std::uint16_t retries;
    std::int32_t txMessageTime;
    std::int32_t rxMessageTime;
    std::int32_t txPacketTime;
    std::int32_t rxPacketTime;
};

struct HdlcStatistics {
    std::uint16_t retries;
    std::uint16_t lastTxError;
    std::uint16_t lastRxError;
    std::uint32_t driverState;
};

struct HdlcTxHistory {
    std::uint32_t time;
    std::uint32_t bytesWritten;
};

struct HdlcRxHistory {
    std::uint16_t bytesRead;
    std::uint16_t txAddress;
    std::uint16_t rxAddress;
    std::uint32_t time;
};

/// Takes the channel's frames in place of `hdlc_read`.
using HdlcReceiveRoutine = void (*)(int channel, const std::uint8_t* frame, int length);

struct HdlcFrameDescriptor {
    std::array<std::uint8_t, 12> driverData;
    std::array<std::uint8_t, 20> data; ///< The start of the frame.
    std::uint32_t length;
    std::uint32_t number; ///< Counts the channel's frames in this direction from 1, since the trace began.
};
static_assert(sizeof(HdlcFrameDescriptor) == 40);

constexpr int kHdlcReceive = 0;
constexpr int kHdlcTransmit = 1;

/// Null routines end a trace. A frame for which `allocate`, which must not wait, gives null is not traced.
struct HdlcTrace {
    void (*frame)(int channel, HdlcFrameDescriptor* descriptor);
    HdlcFrameDescriptor* (*allocate)(int channel, int direction);
};

} // namespace os
