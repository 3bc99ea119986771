/// Sending files with ZMODEM, for applications: start a session, open the receiver, send each file, close the receiver
/// and end the session. Any byte stream will do. Trouble is reported to the maintenance logger.
#pragma once

#include "foundation/support/address.h"

#include <cstdint>

namespace korva {

/// Calls give 0 or one of these.
enum ZmodemResult : int {
    kZmodemProtocolError = -1,
    kZmodemTimeout = -2,
    kZmodemPortFailed = -3,
    kZmodemCancelled = -4,
    kZmodemFileFailed = -5, ///< There is no information on the file, or less of it was sent than it holds.
    kZmodemNoMemory = -6,
    kZmodemBadArgument = -7,
    kZmodemSkipped = -8,
};

struct ZmodemConfiguration {
    /// What the receiver is to do when it has the file already.
    enum class Management : std::uint32_t { replace, protect, append, ifNewer, ifNewerOrLonger };

    be32 resume;
    be32 onlyExisting; ///< The receiver skips a file that it does not have yet.
    BigEndian<Management> management;
    be32 escapeControls;
    be32 timeoutSeconds; ///< 1 to 100.
    be32 longestFrame;   ///< 0, or 32 to 16384.
    be32 window;         ///< 0, or 256 to 16384.
    be32 baudRate;       ///< Chooses the length of a block.
    be32 verbosity;      ///< From 1 errors are logged, from 2 blocks, from 3 frames, from 4 characters.
};
static_assert(sizeof(ZmodemConfiguration) == 36);

struct ZmodemFileInformation {
    char name[256];
    std::uint32_t modified; ///< Seconds since 1970, or 0.
    std::uint32_t size;
};

struct ZmodemFileFunctions {
    Ptr32<int(void* file, std::uint32_t offset)> seek;                      ///< 0 on success.
    Ptr32<int(void* file, void* buffer, int length)> read;                  ///< The bytes read.
    Ptr32<int(void* file, ZmodemFileInformation* information)> information; ///< 0 on success.
};

/// Each gives `kZmodemPortFailed` when the port fails, and otherwise 0 unless it says so.
struct ZmodemPortFunctions {
    Ptr32<int(void* port, std::uint32_t milliseconds, std::uint32_t* previous)> setReceiveTimeout;
    Ptr32<int(void* port)> resetTransmitter;
    Ptr32<int(void* port)> readCharacter; ///< The character, or `kZmodemTimeout`.
    Ptr32<int(void* port)> inputWaits;    ///< 1 or 0.
    Ptr32<int(void* port, const void* data, int length)> write;
};

struct ZmodemTransfer;

int j697_zu_start_session(const ZmodemConfiguration* configuration, const ZmodemFileFunctions* files,
                          const ZmodemPortFunctions* ports, ZmodemTransfer** transfer);
/// Types "rz" at the other end, and waits for it to answer.
int j697_zu_open_rcvr(ZmodemTransfer* transfer, void* port);
/// Both outputs are 0 after a failure.
int j697_zu_send_file(ZmodemTransfer* transfer, void* file, std::uint32_t* bytes, std::uint32_t* seconds);
/// Has the receiver run a command, and says goodbye.
int j697_zu_zsendcmd(ZmodemTransfer* transfer, const char* command, int length);
/// Says goodbye, or after a failure cancels. Puts the port's time-out back.
int j697_zu_close_rcvr(ZmodemTransfer* transfer, bool endBatch);
int j697_zu_end_session(ZmodemTransfer** transfer);

// File functions over the communication library's files. Those for a menu window are in "menus/windows/zmodem_port.h".
int j697_ifs_seek(void* file, std::uint32_t offset);
int j697_ifs_read(void* file, void* buffer, int length);
int j697_ifs_get_info(void* file, ZmodemFileInformation* information);

} // namespace korva
