/// What users did: the message that reports it to the system logger, and the entry that the logger makes of it.
#pragma once

#include "foundation/support/address.h"
#include "foundation/time/calendar.h"

#include <cstddef>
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

struct UserEventRecord {
    BigEndian<UserEventType> type;
    Date date;
    Time time;
    std::uint8_t unused1[3];
    std::uint8_t attempts;
    std::uint8_t unused2[4];
    char userName[24];
    char channelName[6];
    char text[80];
    char padding[2];
};
static_assert(sizeof(UserEventRecord) == 132 && offsetof(UserEventRecord, text) == 50);

/// Sends the system logger a message with a heap copy of the text. The names and the text may be null.
int reportUserEvent(UserEventType type, const char* userName, const char* channelName, const char* text = nullptr);

} // namespace korva
