/// "cip" changes a host's address in the stored configuration; "sip" shows the standby controller's.
#include "foundation/config/config_memory.h"
#include "foundation/config/partitions.h"
#include "foundation/database/checksums.h"
#include "foundation/database/table_data.h"
#include "foundation/support/ipv4.h"
#include "foundation/support/text.h"
#include "foundation/system/link_stubs.h"
#include "korva8360/indicators.h"
#include "monitor/upcalls.h"
#include "shell/commands/handlers.h"
#include "shell/commands/network_tables.h"

#include <algorithm>

namespace korva {
namespace {

constexpr CommandStatus kNothingToList = 0x215;
constexpr CommandStatus kInvalidAddress = 0x217;
constexpr CommandStatus kUnknownHost = 0x218;
constexpr CommandStatus kSameAddress = 0x219;
constexpr CommandStatus kOwnHost = 0x21A;
constexpr CommandStatus kOwnAddress = 0x21B;

constexpr CommandStatus kInStandby = 522;
constexpr CommandStatus kPeerNotFound = 532;
constexpr CommandStatus kPeerDisabled = 533;
constexpr CommandStatus kInvalidUnit = 542;
constexpr CommandStatus kNotRedundant = 552;

constexpr int kInternetFamily = 2;
constexpr int kNameLength = sizeof HostRecord::name;
constexpr std::size_t kResolvedNameSize = 256;

/// The records as they are stored, and so as the next start will see them. None, after an error line.
template <typename Record>
std::span<Record> storedRecords(const char* name, TID** found = nullptr)
{
    TID* tid = nullptr;
    if (find_table(name, &tid) != DB_OK) {
        os::printf("ERROR: Table '%s' not found\n", name);
        return {};
    }
    if (found)
        *found = tid;

    const auto data = storedData(*tid);
    const auto count = std::min<std::size_t>(std::max<int>(tid->valid_records, 0), data.size() / sizeof(Record));
    if (count == 0)
        os::printf("ERROR: Table '%s' is empty\n", name);
    return {reinterpret_cast<Record*>(data.data()), count};
}

CommandStatus listHosts()
{
    int line = 0;
    for (const HostRecord& host : storedRecords<HostRecord>(Q846_table_hostcfg))
        os::printf("%2d) %-*.*s %s\n", ++line, kNameLength, kNameLength, host.name,
                   dottedAddress(host.address).c_str());
    return line > 0 ? kSuccess : kNothingToList;
}

HostRecord* validateHostName(const char* name, TID** table)
{
    if (std::string_view(name).size() > kNameLength) {
        os::printf("ERROR: Host name ('%s') is too long (Max:%d): \n", name, kNameLength);
        return nullptr;
    }
    const auto hosts = storedRecords<HostRecord>(Q846_table_hostcfg, table);
    for (HostRecord& host : hosts)
        if (equalsIgnoringCase(fieldText(host.name), name))
            return &host;
    if (!hosts.empty())
        os::printf("ERROR: Host name '%s' not found\n", name);
    return nullptr;
}

bool resolvesTo(const be32& address, std::string_view name)
{
    char resolved[kResolvedNameSize] = {};
    return Q846_gethostbyaddr(&address, sizeof address, kInternetFamily, resolved) == 0 &&
           fieldText(resolved).substr(0, kNameLength) == name;
}

/// The controller's own addresses are not this command's to take or to give.
CommandStatus checkQ846IF(const char* name, const be32& oldAddress, std::uint32_t newAddress)
{
    const auto interfaces = storedRecords<InterfaceRecord>(Q846_table_if);
    const auto isOwn = [&](std::uint32_t address) {
        return std::ranges::any_of(interfaces, [&](const InterfaceRecord& own) { return own.address == address; });
    };
    if (isOwn(oldAddress) && resolvesTo(oldAddress, name))
        return fail(kOwnHost, "ERROR: Attempting to change the KORVA's IP address - this is not allowed");
    if (isOwn(newAddress))
        return fail(kOwnAddress, "ERROR: Attempting to change to the KORVA's IP address - this is not allowed");
    return kSuccess;
}

/// Gives the configuration a signature of its own, which no backup from before has.
template <typename Header>
void markChanged()
{
    changeHeader(*fromAddress<Header>(kConfigBase), [](Header& header) {
        header.start.cfg_flags |= kClearedAtStart;
        ++header.end.config_version;
        header.end.static_crc = tvx_checksum(&header, offsetof(Header, end.static_crc));
    });
}

CommandStatus changeAddress(const char* name, const char* addressText)
{
    const auto address = parseDottedAddress(addressText);
    if (!address)
        return fail(kInvalidAddress, "ERROR: Invalid IP address '%s'", addressText);
    TID* table = nullptr;
    HostRecord* host = validateHostName(name, &table);
    if (!host)
        return kUnknownHost;
    if (host->address == *address)
        return fail(kSameAddress, "The new address (%s) is the same as the old one.\nUpdate not necessary.",
                    addressText);
    if (const CommandStatus status = checkQ846IF(name, host->address, *address); status != kSuccess)
        return status;

    const CtrlCBlocked uninterrupted;
    host->address = *address;
    J581_UpdateTblCSums(table);
    cfg_IsSingleNode ? markChanged<nvhead>() : markChanged<multinode_nvhead>();
    os::puts("Update complete.\nA reboot is required for these changes to take effect");
    return kSuccess;
}

CommandStatus CIP(Arguments arguments)
{
    if (arguments.size() == 1)
        return listHosts();
    return arguments.size() == 3 ? changeAddress(arguments[1], arguments[2]) : kCommandError;
}

} // namespace

CommandStatus cipCommandFunc(Arguments arguments)
{
    return CIP(arguments);
}

CommandStatus sipCommandFunc(Arguments arguments)
{
    if (korvaIsRedandentCCU() != 1)
        return fail(kNotRedundant, "ERROR: Not a Redundant system");
    if (!(systemState() & kStateActive))
        return fail(kInStandby, "ERROR: standby IP command is not supported in standby mode.");
    const std::string unit = upperCase(arguments.size() > 1 ? arguments[1] : "A");
    if (unit != "A" && unit != "B")
        return fail(kInvalidUnit, "ERROR: Invalid argument");

    std::uint32_t address = 0;
    const int result = korvaGetPeerIP(unit[0], &address);
    if (result == -1 && address == 0)
        return fail(kPeerNotFound, "ERROR: Standby IP not found");
    if (result == 0 && address == 0)
        return fail(kPeerDisabled, "ERROR: Standby IP is disabled");
    if (result == 0)
        os::printf("Standby IP Address %s\n", dottedAddress(address).c_str());
    return kSuccess;
}

} // namespace korva
