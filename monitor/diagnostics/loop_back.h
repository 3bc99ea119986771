/// The test of a serial port that has a loop-back plug. Any number may run at once, each on a state of its own.
#pragma once

#include "foundation/memory/heap.h"
#include "monitor/diagnostics/port_setup.h"

#include <string>

namespace korva {

constexpr CommandStatus kWriteFailed = 542;
constexpr CommandStatus kReadFailed = 543;
constexpr CommandStatus kDataMismatch = 545;

/// How a port is opened for a test.
constexpr int kTestOpenMode = kSioReadWrite | kSioKeyLine | kSioKeyFirst | kSioWaitSent | kSioCheckErrors;
constexpr std::size_t kMessageBufferSize = 1024;

struct SerialTestState {
    int descriptor = -1;
    int openMode = kTestOpenMode;
    char portName[5] = {};

    TestSequences sequences = J685_Test_Setup;
    sio_port_block timing = J685_Test_Timers;
    bool baudGiven = false; ///< The timing is the user's, and holds for all sequences.
    bool continuous = false;
    bool packedInversion = false;
    int packetSize = kDefaultPacketSize;
    int blockSize = kNotGiven;
    int interCharacterTimeout = kNotGiven;

    bool verbose = false;
    HeapPtr<char> messages; ///< What was not printed; null while there is nothing.
};

/// Runs the sequences on the open port: once, or until a failure or Ctrl-C. Line settings that the port refuses fail
/// the test with `kUnsupportedBaud`. The port gets its former settings back.
CommandStatus J685_LoopBackTest(SerialTestState* state);

/// Prints a message, or adds it to the state's.
[[gnu::format(printf, 2, 3)]] void StatusMessages(SerialTestState* state, const char* format, ...);
void displayElapsedTime(std::uint32_t startMs, std::uint32_t endMs);
/// "01:02:03s"
std::string hoursMinutesSeconds(std::uint32_t milliseconds);

} // namespace korva
