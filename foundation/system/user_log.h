/// What users did, as the system logger hears of it.
#pragma once

#include "foundation/support/address.h"

#include <cstdint>

namespace korva {

struct UserRecord;

/// Named after the tags that the log shows.
enum class UserEventType : std::uint32_t {
    VRLGIN = 0,
    VRLGOUT,
    AuthOk,
    AuthFailed,
    PWCHG,
    ConsoleOk,
    ConsoleFailed,
    CNSLOUT,
    NetOk,
    NetFailed,
    UserAdd = 10,
    UserDel,
    NLOGOUT,
    CFG_CHG,
    CFG_RST,
    FW_COMT,
    FW_REVT,
    CMD_EDS,
    CMD_C,
    CPYFRMW,
    SSHABRT = 20,
    SNDCTRL,
    SET_PNT,
    ACC_FRZ,
    ACC_RST,
    PNT_FRC,
    PNTUFRC,
    RSTCNTR,
    CLRLOGS,
    SETDATE,
    SETTIME = 30,
    DBSYNC,
    SWCHOVR,
    SpfOk,
    SpfFailed,
    SPFDISC,
    SftpOk,
    SFTPDIS,
    VrConnect,
    RSTSTAT,
    FILEUPL = 40,
    FLDUPDT,
    PRNTLG,
    RadiusInvalid,
    KORVCMD,
    WINCMFL,
};

struct UserLogMessage {
    BigEndian<UserEventType> type;
    Ptr32<const void> loginLogEntry;     ///< With `VRLGIN` and `VRLGOUT`.
    Ptr32<const UserRecord> loginRecord; ///< With `AuthOk` and `AuthFailed`.
    sbe32 failedAttempts;
    char userName[24];
    char channelName[6];
    char padding[2];
    Ptr32<char> text; ///< Null, or a heap block that the receiver owns.
};
static_assert(sizeof(UserLogMessage) == 52);

} // namespace korva
