/// The line settings and timing values of the serial tests, and how a user's text changes them.
#pragma once

#include "foundation/serial/io_codes.h"
#include "foundation/system/command_status.h"

#include <span>

namespace korva {

constexpr CommandStatus kUnsupportedBaud = 524;

constexpr int kDefaultPacketSize = 3;
constexpr int kLargestPacketSize = 8192;

struct PortSetup {
    sio_line_settings line;
    char format[8]; ///< Such as "8/N/1".
};
static_assert(sizeof(PortSetup) == 11);

using TestSequences = std::array<PortSetup, 4>;
extern const TestSequences J685_Test_Setup;
extern const sio_port_block J685_Test_Timers;

/// In a list of numbers and in a `ComConfig`: left out, or not valid.
constexpr int kNotGiven = -1;

struct ComConfig {
    int rate;
    int dataBits;
    int parity; ///< The letter's place in "EOFN".
    int stopBits;
    int validFields;
};

/// Reads "rate/data bits/parity/stop bits", of which the end may be missing.
void J685_ParseCOMConfig(const char* text, ComConfig* config);

/// Added to a rate, it makes a setting that is no text's address.
constexpr std::uint32_t kBaudByNumber = 0xFF000000;
/// Gives the records the rate and what there is of the format, and the timing what a slow rate needs. Returns the rate,
/// or -1 after a complaint.
int J685_Baud_Select(std::uint32_t setting, PortSetup* records, sio_port_block* timing, int count);

/// Reads numbers between commas. Returns 0, or -1 after a complaint.
int J685_ParseStringOfNumbers(const char* text, int* values, int count);

/// New values for the first words of a port block.
using TimingList = std::array<int, 6>;
/// Shows the timing, and again after each change: by the list, which may be null, and for the packet size.
void adjustTiming(sio_port_block& timing, const TimingList* list, int rate, int packetSize);
/// Complains unless the size is allowed.
bool checkPacketSize(int size);

} // namespace korva
