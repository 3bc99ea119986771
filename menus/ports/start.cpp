/// The start process, which gives every enabled port a master.
#include "foundation/config/partitions.h"
#include "foundation/config/start_up_heap.h"
#include "foundation/database/tables.h"
#include "foundation/executive/events.h"
#include "foundation/executive/partition.h"
#include "foundation/executive/semaphore.h"
#include "foundation/memory/allocators.h"
#include "foundation/serial/port_table.h"
#include "foundation/system/error_log.h"
#include "menus/logs/suspension.h"
#include "menus/menus.h"
#include "menus/ports/master.h"
#include "menus/screens/application_list.h"

#include <algorithm>

namespace korva {
namespace menus {
namespace {

using start_up_heap::kMostPorts;

vr_port_record builtInPort(std::uint16_t port, std::string_view taskName)
{
    vr_port_record record{.port = port,
                          .enabled = 1,
                          .baudRate = 9600,
                          .loginSeconds = 60,
                          .lockOutSeconds = 120,
                          .loginAttempts = 4,
                          .soeEntries = start_up_heap::kBuiltInPortEntries,
                          .cosEntries = start_up_heap::kBuiltInPortEntries,
                          .displayMode = DisplayMode::descriptions};
    setText(record.taskName, taskName);
    return record;
}

/// The serial ports are started first, and then the network ports.
struct PortKind {
    bool serial;
    const char* duplicateCode;
    const char* spawnErrorCode;
};
constexpr PortKind kSerialPorts = {true, "E500", "W501"};
constexpr PortKind kNetworkPorts = {false, "E503", "W504"};

/// What a record has in common with an enabled one before it, or null.
const char* verifyTaskName(std::span<const vr_port_record> records, std::size_t index)
{
    for (const vr_port_record& earlier : records.first(index)) {
        if (earlier.enabled != 0 && fieldText(earlier.taskName) == fieldText(records[index].taskName))
            return "Task Name";
        if (earlier.enabled != 0 && earlier.port == records[index].port)
            return "Comm Port";
    }
    return nullptr;
}

void startMasters(std::span<vr_port_record> records, const PortKind& kind, const Partition& partition, int& started)
{
    for (std::size_t index = 0; index < records.size(); ++index) {
        vr_port_record& record = records[index];
        if (record.enabled == 0 || record.isSerial() != kind.serial)
            continue;

        const std::string name(fieldText(record.taskName));
        const StartBlock block = startBlock(toAddress(&record), toAddress(&partition), started > 0);
        Pid master = Pid::none;
        if (const char* duplicate = verifyTaskName(records, index)) {
            velmoris_logger("%s: Duplicate %s: #%d-'%s' - Not Started", kind.duplicateCode, duplicate,
                            static_cast<int>(index + 1), name.c_str());
            record.enabled = 0;
        } else if (const auto status =
                       spawn_p(p2vName::fromText(name), 0, kMenusPriority, kUsualStacks, &block, &master);
                   status != p2vStatus::ok) {
            velmoris_logger("%s: Error %d Spawning '%s'", kind.spawnErrorCode, number(status), name.c_str());
            record.enabled = 0;
        } else if (activate_p(master, q935_master) == p2vStatus::ok) {
            ++started;
        }
    }
}

/// Takes the sizes of an older configuration, which kept them with its first port, where those are larger. Returns the
/// sizes that were replaced by them, and 0 for the others.
BufferSizes chooseSizes(BufferSizes& sizes, std::span<const vr_port_record> records)
{
    const auto configured = tableRecords<const BufferSizes>(start_up_heap::kLogSizesTable);
    if (!configured.empty())
        sizes = configured[0];
    const auto first = std::ranges::find_if(records, [](const vr_port_record& port) { return port.enabled != 0; });
    BufferSizes raised{};
    if (first == records.end())
        return raised;

    if (configured.empty()) {
        sizes.soe = first->soeEntries;
        sizes.cos = first->cosEntries;
    }
    if (first->soeEntries > sizes.soe)
        sizes.soe = raised.soe = first->soeEntries;
    if (first->cosEntries > sizes.cos)
        sizes.cos = raised.cos = first->cosEntries;
    return raised;
}

void startMenuHandler(Partition& partition)
{
    if (partition.id <= 1) {
        const auto size = static_cast<std::uint32_t>(partition.count * sizeof(*partition.menuRoots));
        partition.menuRoots = static_cast<Ptr32<vr_app_menu_entry>*>(partition.count > 1 ? galloc(size) : alloc(size));
        if (!partition.menuRoots)
            giveUp(0);
    }
    Pid handler = Pid::none;
    require(startProcess("q935", kUsualStacks, q935_app_menu_handler, &partition, &handler));
}

void q935_vr_spawn(const StartArguments&)
{
    // This process never ends, so the others may point into its stack.
    Partition partition{static_cast<int>(partitionIdWord()), std::max<int>(cfg_NodeCount, 1)};
    std::array default_record = {builtInPort(0, "VLX0"), builtInPort(kLastSerialPort + 1, "VLX1")};
    std::span<vr_port_record> records = configuredPorts();
    records = records.empty() ? default_record : records.first(std::min(records.size(), kMostPorts));

    if (Sid texts = Sid::none; sm_create("L10N", 1, 0, &texts) != p2vStatus::ok) {
        _kernel_error_log("VELMORIS: couldn't create L10N semaphore");
        suspendForGood();
    }
    Q935_init_messages();
    const BufferSizes raised = chooseSizes(partition.sizes, records);
    startMenuHandler(partition);

    int started = 0;
    startMasters(records, kSerialPorts, partition, started);
    sio_logPMCInformation();
    startMasters(records, kNetworkPorts, partition, started);
    testRadiusHostNames();
    if (raised.soe != 0)
        velmoris_logger("I101: Using SOE buff size %d from old Q935_CFG ver", raised.soe.value());
    if (raised.cos != 0)
        velmoris_logger("I102: Using COS buff size %d from old Q935_CFG ver", raised.cos.value());

    for (; started > 0; --started)
        wait_v(kChildEndedEvent, kAnyEvent, kNoTimeLimit, nullptr);
    giveUp(0);
}

} // namespace

std::span<vr_port_record> configuredPorts()
{
    for (const char* table : start_up_heap::kPortTables)
        if (const auto records = tableRecords<vr_port_record>(table); !records.empty())
            return records;
    return {};
}

} // namespace menus

const proc_desc q935_SPAWN = {"VRII", 0, menus::kMenusPriority, 0, 0x200, 0x300, nullptr, 0, menus::q935_vr_spawn, 1};

} // namespace korva
