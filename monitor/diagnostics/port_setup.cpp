#include "monitor/diagnostics/port_setup.h"

#include "foundation/support/address.h"
#include "foundation/support/text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace korva {
namespace {

constexpr int kSettleTicks = 100;
constexpr int kBitsPerCharacter = 12;

constexpr std::string_view kParityLetters = "EOFN";
constexpr std::array kParityCodes = {kEvenParity, kOddParity, kForcedParity, kNoParity};
// Places in a format text.
constexpr int kDataBitsDigit = 0;
constexpr int kParityLetter = 2;
constexpr int kStopBitsDigit = 4;

constexpr int kKeep = kNotGiven;

struct SelectableRate {
    int rate;
    TimingList timing = {kKeep, kKeep, kKeep, kKeep, kKeep, kKeep};
};

constexpr SelectableRate kSelectableRates[] = {
    {50, {kKeep, kKeep, 10, 15, 50, 640}},
    {110, {kKeep, kKeep, 10, 10, 20, 300}},
    {134, {kKeep, kKeep, 10, 10, 470, 490}},
    {150, {kKeep, kKeep, kKeep, kKeep, kKeep, 430}},
    {300, {kKeep, kKeep, 67, 10, 260, 220}},
    {600, {kKeep, kKeep, 34, 10, 100, 110}},
    {1050, {kKeep, kKeep, 30, 10, 100, 70}},
    {1200, {kKeep, kKeep, 30, 10, 100, 60}},
    {2400, {kKeep, kKeep, 30, kKeep, 30, kKeep}},
    {4800, {kKeep, kKeep, 30, kKeep, 30, kKeep}},
    {7200},
    {9600},
    {19200},
    {38400},
    {57600},
    {115200},
};

constexpr std::array kListedTimers = {&sio_port_block::dcdOn,  &sio_port_block::rtsOn, &sio_port_block::rtsOff,
                                      &sio_port_block::rxChar, &sio_port_block::rxMsg, &sio_port_block::txMsg};

void applyList(sio_port_block& timing, const TimingList& list)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] != kKeep)
            timing.*kListedTimers[i] = list[i];
}

void showTiming(const char* label, const sio_port_block& timing)
{
    std::string line = label;
    for (const auto timer : kListedTimers)
        line += formatted(" %8d", (timing.*timer).value());
    os::puts(line.c_str());
}

void applyFormat(PortSetup& record, const ComConfig& config)
{
    std::uint8_t& control = record.line.control;
    if (config.dataBits != kNotGiven) {
        control = (control & ~kControlDataBits) | (config.dataBits - kFewestDataBits);
        record.format[kDataBitsDigit] = static_cast<char>('0' + config.dataBits);
    }
    if (config.parity != kNotGiven) {
        control = (control & ~kControlParity) | kParityCodes[config.parity];
        record.format[kParityLetter] = kParityLetters[config.parity];
    }
    if (config.stopBits != kNotGiven) {
        record.line.stopBits = config.stopBits == 1 ? kOneStopBit : kTwoStopBits;
        record.format[kStopBitsDigit] = static_cast<char>('0' + config.stopBits);
    }
}

int decimal(const char* text, char** end = nullptr)
{
    return static_cast<int>(std::clamp<long long>(std::strtoll(text, end, 10), INT32_MIN, INT32_MAX));
}

/// Moves behind the next "/", and gives the character that stands there.
char nextPart(const char*& text)
{
    const char* slash = std::strchr(text, '/');
    text = slash ? slash + 1 : "";
    return upperCase(*text);
}

int digitWithin(char character, int least, int most)
{
    const int digit = character - '0';
    return digit >= least && digit <= most ? digit : kNotGiven;
}

const char* skipBlanks(const char* text)
{
    return text + std::strspn(text, " \t");
}

} // namespace

constinit const TestSequences J685_Test_Setup = {{
    {{kEvenParity | (7 - kFewestDataBits), kTwoStopBits, *baudCodeOf(300)}, "7/E/2"},
    {{kEvenParity | (8 - kFewestDataBits), kTwoStopBits, *baudCodeOf(9600)}, "8/E/2"},
    {{kNoParity | (8 - kFewestDataBits), kOneStopBit, *baudCodeOf(38400)}, "8/N/1"},
    {{kOddParity | (8 - kFewestDataBits), kOneStopBit, *baudCodeOf(115200)}, "8/O/1"},
}};

const sio_port_block J685_Test_Timers = {4, 5, 10, 9, 30, 30, 0, 0, {}};

void J685_ParseCOMConfig(const char* text, ComConfig* config)
{
    config->rate = decimal(text);
    config->dataBits = digitWithin(nextPart(text), kFewestDataBits, 8);
    const std::size_t parity = kParityLetters.find(nextPart(text));
    config->parity = parity == std::string_view::npos ? kNotGiven : static_cast<int>(parity);
    config->stopBits = digitWithin(nextPart(text), 1, 2);
    config->validFields = (config->rate > 0) + (config->dataBits != kNotGiven) + (config->parity != kNotGiven) +
                          (config->stopBits != kNotGiven);
}

int J685_Baud_Select(std::uint32_t setting, PortSetup* records, sio_port_block* timing, int count)
{
    ComConfig config{static_cast<int>(setting & ~kBaudByNumber), kNotGiven, kNotGiven, kNotGiven, 1};
    if (setting < kBaudByNumber)
        J685_ParseCOMConfig(fromAddress<const char>(setting), &config);

    const SelectableRate* row = std::ranges::find(kSelectableRates, config.rate, &SelectableRate::rate);
    if (row == std::end(kSelectableRates)) {
        os::printf("ERROR: Baud rate %d is not supported.\n", config.rate);
        return -1;
    }
    applyList(*timing, row->timing);
    for (PortSetup& record : std::span(records, count)) {
        record.line.baudCode = *baudCodeOf(config.rate);
        applyFormat(record, config);
    }
    return config.rate;
}

int J685_ParseStringOfNumbers(const char* text, int* values, int count)
{
    std::fill_n(values, count, kNotGiven);
    const char* rest = skipBlanks(text);
    for (int i = 0; i < count && *rest != '\0'; ++i) {
        if (*rest != ',') {
            char* end = nullptr;
            const int value = decimal(rest, &end);
            if (end == rest) {
                os::printf("Sorry, could not parse '%s' or '%s'\n", rest, text);
                return -1;
            }
            values[i] = std::max(value, kNotGiven);
            rest = skipBlanks(end);
        }
        if (*rest == ',')
            rest = skipBlanks(rest + 1);
    }
    return 0;
}

void adjustTiming(sio_port_block& timing, const TimingList* list, int rate, int packetSize)
{
    os::printf("Timing values: %s\n", "   DCD_ON   RTS_ON  RTS_OFF  RX_CHAR   RX_MSG   TX_MSG");
    showTiming("      Current:", timing);
    if (list) {
        applyList(timing, *list);
        showTiming("          New:", timing);
    }
    if (packetSize != kDefaultPacketSize && timing.txMsg > 0) {
        const std::int64_t packetTime = std::int64_t{packetSize} * kBitsPerCharacter * 1000 / rate;
        timing.txMsg = static_cast<int>(std::min<std::int64_t>(timing.txMsg + packetTime, INT32_MAX));
        showTiming(" Packet Adj'd:", timing);
    }
    os::taskDelay(kSettleTicks);
}

bool checkPacketSize(int size)
{
    const bool allowed = size >= 1 && size <= kLargestPacketSize;
    if (!allowed)
        os::printf("Error: Invalid packet size:%d (%d - %d)\n", size, 1, kLargestPacketSize);
    return allowed;
}

} // namespace korva
