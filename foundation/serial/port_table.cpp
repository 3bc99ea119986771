#include "foundation/serial/port_table.h"

#include "foundation/database/tables.h"
#include "foundation/executive/partition.h"
#include "foundation/serial/io_codes.h"
#include "foundation/support/file.h"
#include "foundation/support/output.h"
#include "foundation/support/text.h"
#include "foundation/upcalls.h"

#include <algorithm>
#include <cerrno>

namespace korva {
namespace {

constexpr int kRows = os::kSerialPorts - 1;
constexpr const char* kConsolePort = "COM0";
constexpr int kOldestSupportedFpga = 2;

using ComTable = std::array<q935_com_rec, kRows>;

/// A copy, since the configuration may be replaced while ports are open.
ComTable q935_com_table;
int q935_com_recordCount = -1;

ComTable default_q935_com_table()
{
    ComTable table{};
    for (int index = 0; index < kRows; ++index) {
        q935_com_rec& row = table[index];
        row.card = static_cast<std::uint8_t>(index / kPortsPerCard);
        row.card_port = static_cast<std::uint8_t>(index % kPortsPerCard + 1);
        setText(row.port_name, formatted("COM%c", kPortCharacters[index + 1]));
        setText(row.display_name, row.card == 0 ? row.port_name : formatted("C%c-%d", 'A' + row.card, row.card_port));
    }
    return table;
}

template <typename Matches>
const q935_com_rec* findRow(Matches matches)
{
    if (q935_com_recordCount < 0)
        sio_initQ935ComTable();
    const auto rows = std::span(q935_com_table).first(q935_com_recordCount);
    const auto row = std::ranges::find_if(rows, matches);
    return row == rows.end() ? nullptr : &*row;
}

bool sameName(std::string_view a, std::string_view b)
{
    return equalsIgnoringCase(a.substr(0, kPortNameLength), b.substr(0, kPortNameLength));
}

const q935_com_rec* rowOf(const char* name)
{
    return name ? findRow([name](const q935_com_rec& row) { return sameName(row.port_name, name); }) : nullptr;
}

/// The place of a COM name's last character in `kPortCharacters`.
std::optional<int> socketOf(const char* name)
{
    const std::size_t socket = isPortOfKind(name, "COM") ? kPortCharacters.find(upperCase(name[3])) : std::string::npos;
    return socket == std::string::npos ? std::nullopt : std::optional(static_cast<int>(socket));
}

} // namespace

bool isPortOfKind(const char* name, std::string_view kind)
{
    return name && equalsIgnoringCase(std::string_view(name).substr(0, kind.size()), kind);
}

int sio_initQ935ComTable()
{
    int major = 0;
    int minor = 0;
    const bool card = sio_getPmcFpgaInfo(&major, &minor) == 0 && major >= kOldestSupportedFpga;
    const auto configured = card ? tableRecords<q935_com_rec>("Q935_COM") : std::span<q935_com_rec>();

    q935_com_table = default_q935_com_table();
    q935_com_recordCount = card ? kRows : kPortsPerCard;
    if (configured.size() != kRows)
        return card ? IO_ERR_NOHARDWARE : IO_ERR_BADDEV;

    std::ranges::copy(configured, q935_com_table.begin());
    for (q935_com_rec& row : q935_com_table)
        std::span(row.port_name).back() = std::span(row.display_name).back() = '\0';
    return IO_ERR_OKAY;
}

int sio_getChId(const char* name, std::uint16_t* mapWord)
{
    const int partition = nodeId_p();
    std::optional<int> socket = socketOf(name);
    if (socket && *socket >= 1 && *socket <= kPortsPerCard)
        *socket += kPortsPerCard * partition;
    if (!socket || (*socket == 0 && partition != 0) || *socket < 0 || *socket > kRows) {
        os::errnoSet(ENODEV);
        return IO_ERR_BADNAME;
    }
    const int port = sio_decodePortName(formatted("COM%c", kPortCharacters[*socket]).c_str(), mapWord);
    return port < os::kSerialPorts ? port : IO_ERR_BADNAME;
}

int sio_decodePortName(const char* name, std::uint16_t* mapWord)
{
    const q935_com_rec* row = rowOf(name);
    setOutput(mapWord, row ? row->map_word.value() : 0);
    if (!row) {
        const std::optional<int> socket = socketOf(name);
        return socket && *socket < 10 ? *socket : IO_ERR_EXP_NOT_MAPPED;
    }
    return portOfSocket(row->card, row->card_port);
}

int sio_mapPort(const char* name, std::uint8_t* card, std::uint8_t* cardPort, std::uint16_t* mapWord)
{
    const q935_com_rec* row = rowOf(name);
    if (!row)
        return 0;
    setOutput(card, row->card);
    setOutput(cardPort, row->card_port);
    setOutput(mapWord, row->map_word.value());
    return 1;
}

const char* sio_getPortName(const char* displayName)
{
    if (!displayName || *displayName == '\0')
        return nullptr;
    if (sameName(displayName, kConsolePort))
        return kConsolePort;
    // Configured names may differ only behind their fourth character.
    const q935_com_rec* row = findRow([=](const auto& r) { return equalsIgnoringCase(r.display_name, displayName); });
    if (!row)
        row = findRow([=](const auto& r) { return sameName(r.display_name, displayName); });
    return row ? row->port_name : nullptr;
}

const char* sio_getDisplayName(const char* portName)
{
    if (!portName || *portName == '\0')
        return nullptr;
    if (sameName(portName, kConsolePort))
        return kConsolePort;
    const q935_com_rec* row = rowOf(portName);
    return row ? row->display_name : kUnknownDisplayName;
}

int sio_getPmcFpgaInfo(int* major, int* minor, char* description, int descriptionSize, char* hdlcRevision,
                       int hdlcRevisionSize)
{
    int fd = iosFdGet(os::kExpansionControlDevice);
    File device;
    if (fd < 0) {
        device = File::forReading(os::kExpansionControlDevice);
        fd = device.fd();
    }

    int foundMajor = 0;
    int foundMinor = 0;
    setOutput(descriptionSize > 0 ? description : nullptr, '\0');
    setOutput(hdlcRevisionSize > 0 ? hdlcRevision : nullptr, '\0');
    if (fd >= 0)
        korva_getBoardInfo(fd, &foundMajor, &foundMinor, description, descriptionSize, hdlcRevision, hdlcRevisionSize);
    setOutput(major, foundMajor);
    setOutput(minor, foundMinor);
    return fd >= 0 ? 0 : -1;
}

void sio_logPMCInformation()
{
    int major = 0;
    int minor = 0;
    if (sio_getPmcFpgaInfo(&major, &minor) == 0 && major < kOldestSupportedFpga)
        velmoris_logger("W106: Unsupported PMC FPGA version %d.%d", major, minor);
}

} // namespace korva
