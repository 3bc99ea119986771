#include "monitor/diagnostics/hdlc_dialog.h"

#include "foundation/memory/heap.h"
#include "foundation/serial/sio.h"
#include "foundation/support/cleanup.h"
#include "foundation/support/text.h"
#include "foundation/system/command_switches.h"
#include "monitor/frame.h"
#include "os/hdlc.h"

#include <cstdlib>

namespace korva {
namespace {

constexpr std::size_t kLongestAnswer = 5;
constexpr std::size_t kBytesPerLine = 16;
constexpr std::uint8_t kBroadcast = 0xFF;
constexpr std::uint8_t kAddressExtensionBit = 0x01;
constexpr std::uint8_t kPortNumberBits = 0x0F;
constexpr std::uint16_t kPreambleFlags = 4;
constexpr std::uint16_t kRetries = 3;

std::uint8_t J685_HDLC_addr_local;
std::uint8_t J685_HDLC_addr_remote;
std::uint8_t J685_HDLC_portnum;
std::int32_t J685_HDLC_rx_msg_time;
std::int32_t J685_HDLC_tx_msg_time;
std::int32_t J685_HDLC_rx_pckt_time;
std::int32_t J685_HDLC_tx_pckt_time;
std::array<std::uint8_t, 20> J685_HDLC_bfr_write;
std::size_t J685_HDLC_bfr_size;

constexpr std::pair<const char*, std::uint8_t*> kByteSettings[] = {
    {"Local address:  ", &J685_HDLC_addr_local},
    {"Remote address: ", &J685_HDLC_addr_remote},
    {"Port number:    ", &J685_HDLC_portnum},
};
constexpr std::pair<const char*, std::int32_t*> kTimeSettings[] = {
    {"Rx Msg time:    ", &J685_HDLC_rx_msg_time},
    {"Tx Msg time:    ", &J685_HDLC_tx_msg_time},
    {"Rx Pckt time:   ", &J685_HDLC_rx_pckt_time},
    {"Tx Pckt time:   ", &J685_HDLC_tx_pckt_time},
};

CommandStatus refuse(CommandStatus status, std::string_view text)
{
    J685_Echo(text);
    return status;
}

std::string ask(const std::string& prompt)
{
    J685_Echo(prompt);
    // The whole line is read, so that the rest of a long answer is not taken for the next.
    std::array<char, 256> line{};
    J685_Readline(line.data(), line.size() - 1);
    return std::string(fieldText(line).substr(0, kLongestAnswer));
}

/// An answer that is no number keeps the value.
template <typename Value>
void change(Value& value, const std::string& answer, int base)
{
    char* end = nullptr;
    const long number = std::strtol(answer.c_str(), &end, base);
    if (end != answer.c_str())
        value = static_cast<Value>(number);
}

void J685_ht_print(std::span<const std::uint8_t> data)
{
    std::string text;
    for (std::size_t offset = 0; offset < data.size(); ++offset) {
        if (offset % kBytesPerLine == 0)
            text += formatted("%s0x%4.4zx: ", offset == 0 ? "" : "\r\n", offset);
        text += formatted(" %2.2x", data[offset]);
    }
    if (!data.empty())
        J685_Echo(text + "\r\n");
}

CommandStatus J685_ht_config()
{
    J685_Echo("\r\n");
    for (const auto& [label, value] : kByteSettings)
        change(*value, ask(formatted("%s0x%2.2x   ", label, *value)), 16);
    J685_Echo("\r\n");
    for (const auto& [label, value] : kTimeSettings)
        change(*value, ask(formatted("%s%4d   ", label, *value)), 10);
    J685_Echo("\r\n");
    return kSuccess;
}

CommandStatus J685_ht_message()
{
    J685_Echo("\r\n");
    std::size_t position = 0;
    for (; position < J685_HDLC_bfr_write.size(); ++position) {
        std::uint8_t& byte = J685_HDLC_bfr_write[position];
        const std::string answer = ask(formatted("0x%4.4zx: %2.2x  ", position, byte));
        if (answer.starts_with('.'))
            break;
        change(byte, answer, 16);
    }
    J685_HDLC_bfr_size = position;
    return kSuccess;
}

CommandStatus J685_ht_status()
{
    for (const auto& [label, value] : kByteSettings)
        printLine("%s0x%2.2x", label, *value);
    J685_Print("");
    for (const auto& [label, value] : kTimeSettings)
        printLine("%s%4d", label, *value);
    J685_Print("");
    J685_ht_print(std::span(J685_HDLC_bfr_write).first(J685_HDLC_bfr_size));
    return kSuccess;
}

void J685_ht_statistics(int port)
{
    os::HdlcStatistics statistics{};
    if (cntrl(port, os::kHdlcStatisticsGet, nullptr, &statistics) != 0) {
        J685_Echo("HDLC: Cannot get statistical information\r\n");
    } else {
        J685_Print("    Statistics\n    ==========");
        printLine("    Retries:        %d", statistics.retries);
        printLine("    Last Tx error:  0x%4.4x", statistics.lastTxError);
        printLine("    Last Rx error:  0x%4.4x", statistics.lastRxError);
        printLine("    Driver state:   0x%8.8x\n", statistics.driverState);
    }

    os::HdlcTxHistory sent{};
    os::HdlcRxHistory received{};
    if (cntrl(port, os::kHdlcTxHistoryGet, nullptr, &sent) != 0) {
        J685_Echo("HDLC: Cannot get Tx historical information\r\n");
    } else if (cntrl(port, os::kHdlcRxHistoryGet, nullptr, &received) != 0) {
        J685_Echo("HDLC: Cannot get Rx historical information\r\n");
    } else {
        J685_Print("    History\n    =======");
        printLine("    Bytes read:     %d", received.bytesRead);
        printLine("    Tx address:     0x%2.2x", received.txAddress);
        printLine("    Rx address:     0x%2.2x", received.rxAddress);
        printLine("    Delta Tx/Rx:    %d ms\n", static_cast<std::int32_t>(received.time - sent.time));
    }
}

CommandStatus J685_ht_write(int port)
{
    J685_Echo("\r\n");
    const int size = static_cast<int>(J685_HDLC_bfr_size);
    if (size == 0)
        return refuse(kTestFailed, "Nothing to send!!\n");
    J685_Echo(formatted("Attempting to send %d bytes: ", size));
    if (const int written = sio_write(port, J685_HDLC_bfr_write.data(), size); written != size)
        return refuse(kTestFailed, formatted("Failed (0x%x) (err:%s)\r\n", written, os::strerror(os::errnoGet())));
    J685_Print("Passed!");
    return kSuccess;
}

CommandStatus J685_ht_read(int port)
{
    J685_Echo("\r\n");
    Buffer frame(os::kHdlcMaxFrame);
    const Cleanup release([&] { frame = {}; });
    if (!frame)
        return refuse(kTestFailed, "Could not allocate receive buffer.\r\n");
    const int length = sio_read(port, frame.data(), os::kHdlcMaxFrame);
    if (length < 0)
        return refuse(kTestFailed, formatted("Read failure: 0x%x\r\n", length));
    if (length == 0)
        return refuse(kTestFailed, "No message received.\r\n");
    J685_ht_print(frame.bytes().first(length));
    J685_ht_statistics(port);
    return kSuccess;
}

bool configure(int port)
{
    const os::HdlcConfiguration configuration{{0, J685_HDLC_addr_local}, kPreambleFlags,        kRetries,
                                              J685_HDLC_tx_msg_time,     J685_HDLC_rx_msg_time, J685_HDLC_tx_pckt_time,
                                              J685_HDLC_rx_pckt_time};
    os::HdlcAddress remote{0, J685_HDLC_addr_remote};
    if (J685_HDLC_addr_local != kBroadcast || J685_HDLC_addr_remote != kBroadcast)
        remote.low &= ~kAddressExtensionBit;
    return cntrl(port, os::kHdlcConfigure, &configuration) == 0 && cntrl(port, os::kHdlcRemoteAddressSet, &remote) == 0;
}

CommandStatus J685_ht_dialog(bool sendFirst)
{
    int port = sio_open(formatted("HDL%c", '0' + (J685_HDLC_portnum & kPortNumberBits)).c_str(), kSioReadWrite);
    if (port < 0)
        return refuse(kTestFailed, "HDLC: Cannot open the port.\n");
    const auto close = [&] { return port < 0 || sio_close(std::exchange(port, -1)) == 0; };
    const Cleanup closeWhenAborted(close);
    if (!configure(port))
        return refuse(kTestFailed, "HDLC: Cannot configure the port.\n");

    CommandStatus status = sendFirst ? J685_ht_write(port) : kSuccess;
    if (status == kSuccess)
        status = J685_ht_read(port);
    return close() ? status : refuse(kTestFailed, "HDLC: Problems closing the port.\n");
}

} // namespace

CommandStatus J685_HDLC_Test(Arguments arguments)
{
    if (arguments.size() != 2)
        return refuse(kCommandError, "HDLC: Incorrect number of parameters\n\r");
    switch (switchLetter(arguments[1])) {
    case 'C':
        return J685_ht_config();
    case 'M':
        return J685_ht_message();
    case 'S':
        return J685_ht_status();
    case 'W':
        return J685_ht_dialog(true);
    case 'R':
        return J685_ht_dialog(false);
    default:
        return refuse(kCommandError, "HDLC: Illegal switch\r\n");
    }
}

} // namespace korva
