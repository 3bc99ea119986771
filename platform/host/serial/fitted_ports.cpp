#include "platform/host/serial/fitted_ports.h"

#include "os/bus.h"
#include "platform/host/board/settings.h"
#include "platform/host/serial/hdlc.h"
#include "platform/host/serial/port.h"
#include "platform/host/serial/terminal_stream.h"
#include "platform/host/serial/wiring.h"

#include <algorithm>
#include <sstream>
#include <strings.h>

namespace host {
namespace {

constexpr int kPortsPerGroup = 7;

const std::shared_ptr<SerialPort>& hardware(int number)
{
    static auto& ports = *new std::array<std::shared_ptr<SerialPort>, os::kSerialPorts>;
    std::shared_ptr<SerialPort>& port = ports.at(number);
    if (!port)
        port = std::make_shared<SerialPort>(number);
    return port;
}

bool addDeviceFor(const std::string& name, int number)
{
    return addDevice(name, [number](const std::string&, int flags) { return openTerminal(hardware(number), flags); });
}

bool settingLists(std::string_view name, const std::string& wanted)
{
    std::string list = setting(name).value_or("");
    std::ranges::replace(list, ',', ' ');
    std::istringstream words(list);
    for (std::string word; words >> word;) {
        if (word == "all" || strcasecmp(word.c_str(), wanted.c_str()) == 0)
            return true;
    }
    return false;
}

} // namespace

bool portFitted(int port)
{
    if (port < os::kFirstExpansionPort)
        return true;
    const int group = (port - os::kFirstExpansionPort) / kPortsPerGroup;
    return expansionCardFitted() && (expansionCardGroups() & (1U << group)) != 0;
}

bool plugFitted(int port)
{
    return port != 0 && settingLists("loopback.ports", portName(port));
}

std::string portName(int port)
{
    // The first channel of each group of the card leads to the group's last socket.
    int socket = port;
    if (port >= os::kFirstExpansionPort)
        socket += (port - os::kFirstExpansionPort) % kPortsPerGroup == 0 ? kPortsPerGroup - 1 : -1;
    return std::string("COM") + "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[socket];
}

SerialPort& serialPort(int number)
{
    return *hardware(number);
}

bool addSerialDevice(int number)
{
    return addDeviceFor("/tyCo/" + std::to_string(number), number);
}

void openConsole()
{
    serialPort(0).setOptions(os::kOptTerminal);
    setConsole(addDescriptor(openTerminal(hardware(0), os::kReadWrite)));
}

void installSerialPorts()
{
    for (int port = 0; port < os::kSerialPorts; ++port) {
        if (portFitted(port))
            addSerialDevice(port);
        if (plugFitted(port))
            serialPort(port).fitPlug();
    }
    if (settingLists("loopback.hdlc", "local"))
        fitHdlcCable(0);
    if (settingLists("loopback.hdlc", "expansion"))
        fitHdlcCable(1);
    openConsole();
}

} // namespace host

int os::ttyDevCreate(const char* name, SerexpChannel* channel, int /*readBufferSize*/, int /*writeBufferSize*/)
{
    host::schedulingPoint();
    if (!name || !channel || channel->ttyUnit < kFirstExpansionPort || channel->ttyUnit >= kSerialPorts)
        return host::fail(EINVAL);
    return host::addDeviceFor(name, channel->ttyUnit) ? kOk : host::fail(EEXIST);
}
