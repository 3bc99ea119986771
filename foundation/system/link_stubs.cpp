#include "foundation/system/link_stubs.h"

#include "foundation/memory/heap.h"
#include "foundation/system/user_log.h"

namespace korva {

// The logger owns the text of every message it is given, and has no use for it here.
int korvaSLCUserLogMsg(const UserLogMessage* message)
{
    if (message)
        korva::free(message->text.get());
    return 0;
}

// clang-format off
int korvaSLCKernelMsg(const char*) { return 0; }
int korvaSLCVelmorisErrorMsg(const char*) { return 0; }
int korvaSLCUserLogMsg_From_File(int) { return 0; }
void korvaSLCRegisterUserLogBuffer(void*, void*) {}
void syslog_logVelmorisAction(const char*, const win_userinfo*, int, ...) {}
void syslog_logWinCmdResult(const win_handle*, std::uint16_t, std::uint16_t) {}
void syslog_logWinEvent(const win_handle*, std::uint16_t, const void*) {}
void syslog_raisePriority() {}
void syslog_restorePriority() {}
int korvaNet_Enable_ICMP_Echo(int) { return 0; }
int korvaNet_Is_ICMP_Echo_Enabled() { return 0; }
int korvaGetPeerIP(char, std::uint32_t*) { return -1; }
int korvaRadiusEapConfig() { return -1; }
int Q846_getservbyname(const char*, const char*, ServiceEntry*) { return 0; }
int Q846_gethostbyaddr(const void*, int, int, char*) { return -1; }
int Q846_inet_ntoa(char*, std::uint32_t) { return 0; }
int Q871_reqTzSet() { return -1; }
int tvx_fread(void*, void*, std::uint32_t) { return -1; }
int tvx_fseek(void*, std::int32_t, int) { return -1; }
int tvx_fsize(void*) { return 0; }
int tvx_get_file_info(void*, void*) { return -1; }
void* ki_getpkb() { return nullptr; }
void ki_retpkb(void*) {}
void ki_send(std::uint32_t, std::uint32_t, void*) {}
int ldapps_SearchPsosName() { return 0; }
int ldapps_ValidateFileName() { return 0; }
int ldapps_ReadDirectory() { return 0; }
int ldapps_LoadFile() { return 0; }
void ldapps_AddToLoadList() {}
int korvaSpawnAndActivate() { return 0; }
int korvaApplShouldStart() { return 0; }
int cfg_CheckNvramRegion() { return 0; }
// clang-format on

} // namespace korva
