#include "monitor/security/ssh.h"

#include "foundation/config/partitions.h"
#include "foundation/database/table_data.h"
#include "foundation/memory/heap.h"
#include "foundation/serial/tio.h"
#include "foundation/support/guards.h"
#include "foundation/system/link_stubs.h"
#include "foundation/upcalls.h"
#include "monitor/security/login.h"
#include "os/io.h"
#include "os/network.h"

#include <string>

namespace korva {

/// What the service table knows of a service, as far as it matters here.
struct ServiceEntry {
    int port;
};

namespace {

constexpr char kServer[] = "ipssh";
constexpr int kCommandPort = 922;
constexpr int kVelmorisPort = 22;
constexpr int kClientsOfEachPort = 2;

constexpr char kPortTable[] = "Q935_CFG";
constexpr int kLastSerialPort = 35;
constexpr int kNoLimit = -1;

struct MenuSessions {
    int open = 0;
    int limit = kNoLimit;
};
MenuSessions sessions;

/// A row of the port table begins with its port number.
int countNetworkPorts(const TID& table)
{
    const auto rows = storedData(table);
    const std::size_t size = table.record_size;
    int count = 0;
    for (std::size_t row = 0; std::cmp_less(row, table.valid_records.value()); ++row)
        if (size >= sizeof(sbe16) && (row + 1) * size <= rows.size() &&
            *reinterpret_cast<const sbe16*>(&rows[row * size]) > kLastSerialPort)
            ++count;
    return count;
}

int velmorisPort(int commandPort)
{
    constexpr std::uint32_t kDeciding = kStateActive | kStateDisabled | kStateServiceMode;
    if (korvaSSHMaxClientsGet() == 0 || (systemState() & kDeciding) != kStateActive || commandPort == 0)
        return 0;

    const int port = korvaSSHgetport(kVelmorisSshService, kVelmorisPort);
    if (port != commandPort)
        return port;
    os::puts("CommandSSH + VelmorisSSH ports same. Not starting VelmorisSSH");
    return 0;
}

void setVariable(const char* name, int value)
{
    os::ipcom_sysvar_set(name, std::to_string(value).c_str(), os::kSysvarOverwrite);
}

/// Tests and counts in one step, so that two logins cannot both take the last place.
bool admitSession()
{
    const int limit = korvaSSHMaxClientsGet();
    const PreemptionOff alone;
    if (!(systemState() & kStateActive) || (limit != kNoLimit && sessions.open >= limit))
        return false;
    ++sessions.open;
    return true;
}

void releaseSession()
{
    const PreemptionOff alone;
    --sessions.open;
}

} // namespace

int startSSH()
{
    const int commandPort = korvaSSHgetport(kCommandSshService, kCommandPort);
    setVariable("ipssh.max_clients", kClientsOfEachPort);
    setVariable("ipssh.port", commandPort);
    setVariable("ipssh.port2", velmorisPort(commandPort));
    return os::ipcom_ipd_start(kServer);
}

int stopSSH()
{
    return os::ipcom_ipd_kill(kServer);
}

int korvaSSHgetport(int service, int defaultPort)
{
    ServiceEntry entry{defaultPort};
    const char* name = service == kVelmorisSshService ? "VelmorisSSH" : "CommandSSH";
    return Q846_getservbyname(name, "tcp", &entry) == 0 ? entry.port : defaultPort;
}

int korvaSSHMaxClientsGet()
{
    if (sessions.limit == kNoLimit) {
        if (const TID* table = korvaTableFind(kPortTable))
            sessions.limit = countNetworkPorts(*table);
    }
    return sessions.limit;
}

int korvaSSHAuthLogin(const char* name, const char* password, std::int16_t* accessLevel, UserRecord** login)
{
    UserRecord* record = J779_Validate_User(name, password, nullptr, 0);
    if (!record)
        return os::IPCOM_ERR_AUTH_FAILED;
    *accessLevel = record->accessLevel;
    *login = record;
    return 0;
}

int korvaSSHStart(int terminal, void (*done)(void* argument), void* argument, UserRecord* login)
{
    if (!done)
        return -1;
    if (!admitSession()) {
        done(argument);
        return -1;
    }
    const os::SemId closed = os::semBCreate(os::Queueing::priority, os::SemState::empty);
    if (closed == os::SemId::none) {
        releaseSession();
        return -1;
    }

    const tioInfoMsg announcement{terminal, closed, login};
    const int result = os::msgQSend(os::tioInfoMsgQ(), &announcement, sizeof announcement, os::kWaitForever);
    if (result == os::kOk)
        os::semTake(closed, os::kWaitForever);

    releaseSession();
    done(argument);
    os::semDelete(closed);
    if (result == os::kOk)
        korva::free(login);
    return result;
}

} // namespace korva
