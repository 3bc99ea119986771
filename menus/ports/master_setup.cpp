#include "foundation/database/tables.h"
#include "foundation/executive/directory.h"
#include "foundation/executive/partition.h"
#include "foundation/executive/semaphore.h"
#include "foundation/system/link_stubs.h"
#include "korva8360/watchdog.h"
#include "menus/logs/capture.h"
#include "menus/logs/suspension.h"
#include "menus/logs/sync_state.h"
#include "menus/menus.h"
#include "menus/ports/master.h"
#include "menus/ports/modem.h"
#include "menus/ports/output_filter.h"
#include "monitor/option_table.h"
#include "monitor/security/user_management.h"

#include <algorithm>

namespace korva {

std::int16_t _sshinvalidattempts = 3;
std::int16_t _sshlockoutduration = 3;

namespace menus {
namespace {

constexpr int kFewestLogEntries = 10;
constexpr int kExchangeDepth = 50;
constexpr std::uint32_t kPollTicks = 10;

constexpr int kWatchdogServicePriority = 50;
constexpr std::uint32_t kSlowRebootMicroseconds = 300'000'000;
constexpr std::uint32_t kSlowWarningMicroseconds = 65'000'000;

/// A table that all partitions share is the first partition's to create.
BufferSpec sharedTable(const Partition& partition, bool first, BufferSpec layout)
{
    layout.global = partition.id != 0;
    layout.attachOnly = !first || partition.id > 1;
    return layout;
}

Sid loggerSemaphore(const Partition& partition)
{
    Sid semaphore = Sid::none;
    if (partition.id == 1)
        require(sm_create("WLOG", 1, 0, &semaphore));
    if (partition.id > 1) {
        // A semaphore is found in its creator's partition only.
        const int own = setNodeId_p(Pid::none, 0);
        while (sm_ident("WLOG", &semaphore) != p2vStatus::ok)
            pause_p(kPollTicks);
        setNodeId_p(Pid::none, own);
    }
    return semaphore;
}

/// The token goes in at once: whoever logs waits for it, and that may be WIN, for which this process waits next.
void startLogger(const Partition& partition)
{
    const BufferSizes& sizes = partition.sizes;
    const BufferSpec layout{kLoggerTable, std::max<int>(sizes.logger, kFewestLogEntries),
                            sizes.has(BufferSizes::kLoggerInNvram), sizes.has(BufferSizes::kLoggerStops)};
    const LoggerToken token{.ring = allocateRing<LoggerRing>(sharedTable(partition, true, layout)),
                            .partition = static_cast<std::uint32_t>(partition.id),
                            .semaphore = loggerSemaphore(partition)};

    Xid exchange = Xid::none;
    require(create_x(kLoggerExchange, kExchangeLimited | kExchangeByPriority, 1, &exchange));
    require(send_x(exchange, toMessage(token)));
}

void applyOptions()
{
    for (const OptionRecord& option : optionRecords()) {
        if (option.code == Option::sshInvalidAttempts)
            _sshinvalidattempts = static_cast<std::int16_t>(option.value.value());
        if (option.code == Option::sshLockOutDuration)
            _sshlockoutduration = static_cast<std::int16_t>(option.value.value());
        if (option.code == Option::slowWatchdog && option.value != 0) {
            if (const os::TaskId service = os::taskNameToId(kWdtServiceTaskName); service != os::TaskId::none)
                os::taskPrioritySet(service, kWatchdogServicePriority);
            qfxWdtRebootAndWarningTimeSet(kSlowRebootMicroseconds, kSlowWarningMicroseconds);
        }
    }
}

void openWin(win_handle& handle)
{
    if (const win_result result = win_open(&handle, win::Kind::other); result != win::kOk)
        giveUp(result);
}

vr_shared_tables shareTables(vr_master_ctx& port, bool first)
{
    const Partition& partition = port.partition;
    const BufferSizes& sizes = partition.sizes;
    const BufferSpec soe{"VRSOEBUF", sizes.soe, sizes.has(BufferSizes::kSoeInNvram), sizes.has(BufferSizes::kSoeStops)};
    const BufferSpec cos{"VRCOSBUF", sizes.cos, sizes.has(BufferSizes::kCosInNvram), sizes.has(BufferSizes::kCosStops)};
    const auto log = [&](const char* name) {
        return BufferSpec{name, std::max<int>(sizes.logins, kFewestLogEntries), true, false, false, !first};
    };

    const vr_shared_tables tables{
        .soe = vr_do_cos_soe<SoeRing>(&port.captureHandle, sharedTable(partition, first, soe), kSoeEvent),
        .cos = vr_do_cos_soe<CosRing>(&port.captureHandle, sharedTable(partition, first, cos), kCosEvent),
        .logins = allocateRing<LoginRing>(log("VRLGIDLG")),
        .userEvents = allocateRing<UserEventRing>(log("VRUSREVT")),
        .forcedPoints = allocateRecord<sbe32>({.name = "VRFORCED", .attachOnly = !first}),
    };
    korvaSLCRegisterUserLogBuffer(tables.logins, tables.userEvents);
    return tables;
}

void createPartitionTable(const Partition& partition)
{
    TID* table = nullptr;
    const db_status status =
        create_table(nullptr, partition.count, sizeof(be32), RAM_TBL | GLOBAL_TBL, "Q935XNOD", &table);
    if (status != DB_OK && status != DB_EXISTS)
        velmoris_logger("W502: Error creating Q935XNOD table = 0x%x.", status);
}

vr_channel createChannel(const Partition& partition, p2vName name, std::uint32_t flags)
{
    vr_channel channel;
    require(create_x(name, flags, kExchangeDepth, &channel.exchange));
    if (partition.id != 0)
        require(q_ident(name, partition.id, &channel.queue));
    return channel;
}

void setUpWindows(vr_master_ctx& port, const vr_shared_tables& tables)
{
    const Partition& partition = port.partition;
    while (!partition.menuRoots)
        pause_p(kPollTicks);

    auto& [a, b] = port.windows;
    a.requests = createChannel(partition, p2vName::fromText(port.taskName()), 0);
    a.commands = createChannel(partition, port.nameOf(Role::commandsA), kExchangeLimited);
    a.output = b.output = createChannel(partition, port.nameOf(Role::output), kExchangeLimited);
    b.requests = createChannel(partition, port.nameOf(Role::requestsB), 0);
    b.commands = createChannel(partition, port.nameOf(Role::commandsB), 0);

    for (Window& window : port.windows) {
        setText(window.portName, port.taskName());
        window.network = !port.record.isSerial();
        window.displayMode = port.record.displayMode;
        window.tables = tables;
        window.menuRoots = partition.menuRoots;
        window.partitionId = partition.id;
        window.partitionCount = partition.count;
    }
}

void listenToWin(vr_master_ctx& port, bool first)
{
    auto* sync = allocateRecord<SyncRecord>(sharedTable(port.partition, first, {kSyncStateTable, 1, true}));
    openWin(port.eventHandle);
    for (const win_code event : {kSyncCompleteEvent, kSyncRequestEvent, kSwitchOverCompleteEvent})
        listen(&port.eventHandle, event, vr_db_sync_handler, sync);

    if (SoeRing* soe = port.windows[0].tables.soe; soe->capacity() > 0)
        for (const win_code event : {win::stamped(kMarkerEvent), kMarkerEvent})
            listen(&port.eventHandle, event, q935_soe, soe);
}

void startHelpers(vr_master_ctx& port)
{
    const p2vName filter = port.nameOf(Role::filter);
    if (startProcess(filter, stackWord(512, 5120), q935_output_filter, &port, &port.filter) != p2vStatus::ok) {
        velmoris_logger("F200: Could not spawn: '%s' - Suspending", nameText(filter).c_str());
        suspendForGood();
    }
    require(startProcess(port.nameOf(Role::timer), stackWord(256, 1536), q935_autolog_timer, &port.timer,
                         &port.timer.process));
}

} // namespace

p2vStatus startProcess(p2vName name, std::uint32_t stacks, ProcessEntry* entry, const void* argument, Pid* pid)
{
    const StartBlock block = startBlock(toAddress(argument));
    p2vStatus status = spawn_p(name, 0, kMenusPriority, stacks, &block, pid);
    if (status == p2vStatus::ok && (status = activate_p(*pid, entry)) != p2vStatus::ok)
        delete_p(std::exchange(*pid, Pid::none));
    return status;
}

void setUpPort(vr_master_ctx& port, bool first)
{
    if (first) {
        startLogger(port.partition);
        openWin(port.captureHandle);
        applyOptions();
        if (port.partition.id == 1)
            createPartitionTable(port.partition);
    }
    setUpWindows(port, shareTables(port, first));
    if (first)
        J685_korvaUserMnmt("VLX0", nullptr);
    listenToWin(port, first);
    startHelpers(port);

    // The port comes last: a network port opens only when somebody calls, and the other masters wait for this one.
    if (port.record.isSerial()) {
        init_com_port(port.record);
        port.carrier = true;
    }
    if (!port.input.open())
        giveUp(kReadError);
}

} // namespace menus
} // namespace korva
