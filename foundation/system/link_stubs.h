/// Entry points of the controller's full firmware that this module does not contain. They ignore their arguments and
/// give a fixed result, so that their callers link and run unchanged.
#pragma once

#include <cstdint>

namespace korva {

struct UserLogMessage;
struct win_handle;
struct win_userinfo;
struct ServiceEntry;

// The system logger. It keeps nothing, but frees the text of a user-log message, which it owns; those with a result
// return 0.
int korvaSLCKernelMsg(const char* text);
int korvaSLCVelmorisErrorMsg(const char* text);
int korvaSLCUserLogMsg(const UserLogMessage* message);
int korvaSLCUserLogMsg_From_File(int value);
void korvaSLCRegisterUserLogBuffer(void* loginLog, void* userEvents);
void syslog_logVelmorisAction(const char* port, const win_userinfo* user, int action, ...);
void syslog_logWinCmdResult(const win_handle* handle, std::uint16_t code, std::uint16_t result);
void syslog_logWinEvent(const win_handle* handle, std::uint16_t code, const void* data);
void syslog_raisePriority();
void syslog_restorePriority();

// Network services. No output is written, whatever the result.
int korvaNet_Enable_ICMP_Echo(int enable);                                           ///< 0
int korvaNet_Is_ICMP_Echo_Enabled();                                                 ///< 0
int korvaGetPeerIP(char unit, std::uint32_t* address);                               ///< -1
int korvaRadiusEapConfig();                                                          ///< -1
int Q846_getservbyname(const char* name, const char* protocol, ServiceEntry* entry); ///< 0
int Q846_gethostbyaddr(const void* address, int length, int family, char* hostName); ///< -1
int Q846_inet_ntoa(char* text, std::uint32_t address);                               ///< 0
int Q871_reqTzSet();                                                                 ///< -1

// The communication library's files.
int tvx_fread(void* file, void* buffer, std::uint32_t length); ///< -1
int tvx_fseek(void* file, std::int32_t offset, int whence);    ///< -1
int tvx_fsize(void* file);                                     ///< 0
int tvx_get_file_info(void* file, void* info);                 ///< -1

// Packets between nodes: there are no buffers.
void* ki_getpkb();
void ki_retpkb(void* packet);
void ki_send(std::uint32_t length, std::uint32_t node, void* packet);

// The application loader. Those with a result return 0.
int ldapps_SearchPsosName();
int ldapps_ValidateFileName();
int ldapps_ReadDirectory();
int ldapps_LoadFile();
void ldapps_AddToLoadList();
int korvaSpawnAndActivate();
int korvaApplShouldStart();
int cfg_CheckNvramRegion();

} // namespace korva
