#include "foundation/serial/sio.h"
#include "os/clock.h"
#include "os/show.h"
#include "shell/session_state.h"

#include <cstring>

namespace korva {
namespace {

constexpr const char* kAccessKey = "ACCESS";
constexpr const char* kChannelKey = "CHNL_ID";
constexpr int kPortsPerBoard = 7;

struct ShellName {
    std::string_view name;
    SessionKind kind;
};

constexpr ShellName shellNames[] = {
    {kSerialShellName, SessionKind::serial},
    {kConsoleShellName, SessionKind::console},
    {kNetworkShellName, SessionKind::network},
};

os::SemId MonitorActiveSem = os::SemId::none;

os::ShellId callersShell()
{
    const os::TaskId self = os::taskIdSelf();
    const os::ShellId own = os::shellFromTaskGet(self);
    return own != os::ShellId::none ? own : os::shellFromFdGet(os::ioTaskStdGet(self, os::kStdIn));
}

std::optional<std::string> copyOf(const char* name, std::size_t length)
{
    return name ? std::optional(std::string(name, strnlen(name, length))) : std::nullopt;
}

} // namespace

std::int32_t korvaDisallowShellExit = 0;

std::map<os::ShellId, Session>& sessions()
{
    static std::map<os::ShellId, Session> all;
    return all;
}

Session* findSession(os::ShellId shell)
{
    const auto found = sessions().find(shell);
    return found != sessions().end() ? &found->second : nullptr;
}

Session& currentSession()
{
    static Session withoutSession;
    Session* session = findSession(callersShell());
    return session ? *session : withoutSession;
}

SessionKind sessionKind()
{
    const char* name = os::shellNameGet(callersShell());
    for (const ShellName& known : shellNames)
        if (name && known.name == name)
            return known.kind;
    return SessionKind::ssh;
}

int testForTTY()
{
    const SessionKind kind = sessionKind();
    return kind == SessionKind::serial || kind == SessionKind::console ? 0 : -1;
}

void stopPerformanceMonitor(Session& session)
{
    if (std::exchange(session.prCmd_spyIsRunning, false))
        os::spyStop();
}

int korvaShellDataAccessAdd(os::ShellId shell, int level)
{
    return os::shellDataAdd(shell, kAccessKey, level);
}

AccessLevel accessLevel()
{
    const os::ShellId shell = callersShell();
    if (const auto level = os::shellDataGet(shell, kAccessKey))
        return static_cast<AccessLevel>(*level);

    const char* value = os::shellConfigValueGet(shell, "ROLE");
    const std::string_view role = value ? value : "";
    if (role == "2")
        return AccessLevel::readWrite;
    return role == "1" ? AccessLevel::maintenance : AccessLevel::readOnly;
}

int korvaShellDataChnlIdAdd(os::ShellId shell, int channel)
{
    return os::shellDataAdd(shell, kChannelKey, channel);
}

std::optional<int> sessionChannel()
{
    return os::shellDataGet(callersShell(), kChannelKey);
}

int korvaGetFdFromShellData()
{
    const int channel = sessionChannel().value_or(kConsoleChannel);
    if (channel == kConsoleChannel)
        return os::consoleFd();

    // The seventh port of an expansion card has the card's lowest number.
    const int board = (channel - 1) / kPortsPerBoard;
    return getSioFd(board == 0 ? channel : board * kPortsPerBoard + channel % kPortsPerBoard + 1);
}

void korvaSetUserName_wLen(os::ShellId shell, const char* user, std::size_t userLength, const char* channel,
                           std::size_t channelLength)
{
    if (Session* session = findSession(shell)) {
        session->userName = copyOf(user, userLength);
        session->channelName = copyOf(channel, channelLength);
    }
}

void korvaSetUserName(os::ShellId shell, const char* user, const char* channel)
{
    korvaSetUserName_wLen(shell, user, user ? std::strlen(user) : 0, channel, channel ? std::strlen(channel) : 0);
}

const char* korvaUserName()
{
    return textOf(currentSession().userName);
}

const char* korvaChannelName()
{
    return textOf(currentSession().channelName);
}

os::SemId korvaCreateMonitorActiveSem()
{
    MonitorActiveSem = os::semBCreate(os::Queueing::priority, os::SemState::full);
    return MonitorActiveSem;
}

int korvaAcquireMonitorActiveSem(int fd)
{
    if (os::semTake(MonitorActiveSem, os::kNoWait) == os::kOk)
        return 0;
    os::fdprintf(fd < 0 ? os::kStdErr : fd, "\n\rKORV Shell is already active. Cannot start another instance.\n\n\r");
    os::taskDelay(os::sysClkRateGet());
    return -1;
}

void korvaReleaseMonitorActiveSem()
{
    os::semGive(MonitorActiveSem);
}

} // namespace korva
