/// The logical port table, which gives the ports their names, and the expansion card on which most of them are.
///
/// Of a port name the first four characters count, in any case. Outputs may be null.
#pragma once

#include "foundation/support/big_endian.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace korva {

constexpr std::size_t kPortNameLength = 4;
/// The main board and each expansion card have this many ports, beside the console.
constexpr int kPortsPerCard = 7;
/// The last characters of the ports' names: the console's, then card by card.
constexpr std::string_view kPortCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

/// The port number of a card's socket, 1 to 7. An expansion card's seventh socket is wired to its first channel.
constexpr int portOfSocket(int card, int socket)
{
    return card == 0 ? socket : kPortsPerCard * card + socket % kPortsPerCard + 1;
}

/// Whether a name is one of a family: "COM", "HDL" or "TEL".
bool isPortOfKind(const char* name, std::string_view kind);

/// A row of the table "Q935_COM".
struct q935_com_rec {
    char port_name[6];
    char display_name[16];
    std::uint8_t card;      ///< 0 is the main board.
    std::uint8_t card_port; ///< 1 to 7.
    be16 map_word;
    std::array<std::uint8_t, 32> reserved;
};
static_assert(sizeof(q935_com_rec) == 58);

/// Chooses the table: the configuration's (0), the built-in one (`IO_ERR_NOHARDWARE`), or without an expansion card
/// the built-in rows of the main board (`IO_ERR_BADDEV`). The first look-up does this by itself.
int sio_initQ935ComTable();

/// The port number of a name as the caller's partition sees it, or `IO_ERR_BADNAME` or `IO_ERR_EXP_NOT_MAPPED`.
int sio_getChId(const char* name, std::uint16_t* mapWord = nullptr);
/// The same without regard to the partition.
int sio_decodePortName(const char* name, std::uint16_t* mapWord);
/// 1 and the row's values, or 0.
int sio_mapPort(const char* name, std::uint8_t* card, std::uint8_t* cardPort, std::uint16_t* mapWord);
/// Null when no port is shown under that name.
const char* sio_getPortName(const char* displayName);
/// `kUnknownDisplayName` for a name that is not in the table, null for an empty one.
const char* sio_getDisplayName(const char* portName);
constexpr const char* kUnknownDisplayName = "-ERR-";

/// 0, or -1 with zeros and empty texts when there is no expansion card.
int sio_getPmcFpgaInfo(int* major, int* minor, char* description = nullptr, int descriptionSize = 0,
                       char* hdlcRevision = nullptr, int hdlcRevisionSize = 0);
/// Whether a card with this FPGA has working HDLC ports.
constexpr bool fpgaSupportsHdlc(int major, int minor)
{
    return major > 1 && minor > 0;
}
/// Warns in the maintenance log of a card that is too old.
void sio_logPMCInformation();

} // namespace korva
