#include "platform/host/serial/fitted_ports.h"

#include "os/bus.h"
#include "platform/host/board/settings.h"
#include "platform/host/serial/hdlc.h"
#include "platform/host/serial/port.h"
#include "platform/host/serial/terminal_stream.h"
#include "platform/host/serial/wiring.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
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

/// For each of the choices, whether a setting lists it or says "all".
std::vector<bool> listed(const std::string& name, const std::vector<std::string>& choices)
{
    std::string list = setting(name).value_or("");
    std::ranges::replace(list, ',', ' ');
    std::istringstream words(list);
    std::vector<bool> chosen(choices.size());
    for (std::string word; words >> word;) {
        const auto choice = std::ranges::find_if(
            choices, [&](const std::string& each) { return strcasecmp(word.c_str(), each.c_str()) == 0; });
        if (word == "all")
            chosen.assign(choices.size(), true);
        else if (choice != choices.end())
            chosen[choice - choices.begin()] = true;
        else
            throw std::runtime_error(std::string(name).append(" cannot list \"").append(word).append("\""));
    }
    return chosen;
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
    std::vector<std::string> names;
    for (int each = 1; each < os::kSerialPorts; ++each)
        names.push_back(portName(each));
    return port != 0 && listed("loopback.ports", names)[port - 1];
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
    for (int board = 0; const bool cabled : listed("loopback.hdlc", {"local", "expansion"})) {
        if (cabled)
            fitHdlcCable(board);
        ++board;
    }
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
