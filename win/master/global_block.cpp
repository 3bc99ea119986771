/*
 * Fills the global block from the configuration tables, in an order in which each step finds what
 * it needs: the owners come first, then the totals of their points, then the groups and point
 * tables, and last the semaphore that other nodes wait for. Missing or short tables are made up
 * with zeroed records, so later code finds a record for each owner. In service mode the tables
 * count as empty, which leaves one owner without points.
 */
#include "win/master/global_block.h"

#include "foundation/config/partitions.h"
#include "foundation/database/tables.h"
#include "win/clients/barrier.h"
#include "win/commands/groups.h"
#include "win/events/registration.h"
#include "win/lists.h"
#include "win/points/point_table.h"
#include "win/processes.h"

#include <algorithm>

namespace korva::win {
namespace {

bool inServiceMode()
{
    return (systemState() & kStateServiceMode) != 0;
}

template <typename Record>
Record* zeroed(std::uint32_t count, p2vName reporter)
{
    // A count of 0 still gets one record, so null means that memory ran out or that the size would
    // overflow.
    auto* records = allocate<Record>(count);
    if (!records)
        fail(reporter, Fault::noMemory);
    return records;
}

/// The records of the first of these tables that has any. Service mode trusts no configuration.
template <typename Record, std::size_t count>
std::span<const Record> configured(const std::array<const char*, count>& names)
{
    // The order of the names is the order of preference; an empty table lets the next one have its
    // turn.
    for (const char* name : names) {
        if (const auto records = tableRecords<Record>(name); !records.empty() && !inServiceMode())
            return records;
    }
    return {};
}

/// The records, with zeroed ones behind them if there are too few.
template <typename Record>
const Record* atLeast(std::uint32_t count, std::span<const Record> records, p2vName reporter)
{
    // A table that is long enough is used in place and not copied, so it must stay where it is.
    // With 3 records for a count of 4, a new block takes the 3 and ends with a zeroed one.
    if (records.size() >= count)
        return records.data();
    auto* padded = zeroed<Record>(count, reporter);
    std::ranges::copy(records, padded);
    return padded;
}

void readConfiguration(win_global_block& global, p2vName reporter)
{
    const auto dcas = configured<win_dca_record>(kDcaTables);
    // Without a table the count is 1, and atLeast supplies the zeroed record; owners beyond the
    // upper limit are left out.
    const auto count =
        std::clamp<std::uint32_t>(dcas.size(), 1, static_cast<std::uint32_t>(start_up_heap::kMostOwners));
    global.dcaCount = static_cast<std::int16_t>(count);
    global.dcaRecords = atLeast(count, dcas, reporter);
    global.configuration = atLeast(1, configured<win_cfg_record>(kConfigurationTables), reporter);
    global.complexRecords =
        atLeast(count, configured<win_co_record>(std::array{+kComplexConfigurationTable}), reporter);
    // Unlike the tables above, this one is optional: without records the field stays as
    // createGlobalBlock left it.
    if (const auto timings = configured<win_tmdo_record>(std::array{+kTimeOutputTable}); !timings.empty())
        global.timeOutputRecords = atLeast(count, timings, reporter);

    global.expectedDpas = static_cast<std::int16_t>(global.configuration->expectedDpas);
    global.userWord = global.configuration->userWord;
}

void countPoints(win_global_block& global, p2vName reporter)
{
    for (const Type type : kPointTypes) {
        // Summed in 64 bits, so that the check against the limit sees the true sum and not one
        // that has wrapped.
        std::uint64_t total = 0;
        for (const win_dca_record& dca : global.dcas())
            total += dca.points.of(type);
        if (total > start_up_heap::kMostPoints)
            panic(reporter, Fault::table);
        global.totals.at(type) = static_cast<std::uint32_t>(total);
    }

    // Must follow the loop, whose totals it reads. The count for the whole system and those of the
    // owners come from the same function.
    global.missingDefinitions = definitionsFor(global.totals);
    global.missingDefinitionsOfDca = zeroed<be32>(global.dcaCount, reporter);
    std::ranges::transform(global.dcas(), global.missingDefinitionsOfDca.get(),
                           [](const win_dca_record& dca) { return definitionsFor(dca.points); });
}

/// Every node follows the system's state and its clock.
void subscribeNodes(win_global_block& global)
{
    for (unsigned node = 0; node < global.subscriptions.size(); ++node) {
        // Sets the bits of all system events at once. No semaphore is taken, since win_init_global
        // creates it only at the end.
        global.subscriptions[node][number(Type::system)].fill(0xFF);
        markSubscription(global, node, kTimeSetEvent);
    }
}

win_system_record initialSystemRecord(unsigned nodeCount)
{
    const auto nodes = static_cast<std::uint16_t>(nodeCount);
    const bool running = (systemState() & kStateActive) != 0;
    if (inServiceMode())
        return {nodes, running ? CcuState::primaryService : CcuState::secondaryService, CcuState::notAvailable};

    // With redundancy, a running system starts as active with an unknown partner, and one that is
    // not running as standby with an active partner. Without redundancy the partner is
    // notAvailable in both cases.
    const bool redundant = (systemState() & kStateRedundant) != 0;
    const CcuState partner = running ? CcuState::unknown : CcuState::active;
    return {nodes, running ? CcuState::active : CcuState::standby, redundant ? partner : CcuState::notAvailable};
}

} // namespace

win_global_block& win_init_global(p2vName master, unsigned nodeCount, std::uint16_t scope)
{
    win_global_block& global = createGlobalBlock(scope, master);
    readConfiguration(global, master);
    subscribeNodes(global);
    createSystemTable(global, scope, master);
    systemRecord(global) = initialSystemRecord(nodeCount);

    countPoints(global, master);
    if (!inServiceMode()) {
        setUpSubGroups(global, master);
        setUpLockGroups(global, master);
    }
    createPointTables(global, scope, master);

    // The entries are indexed by node id, which is 0 without partitions and otherwise starts at 1.
    // Hence one more than the count: 3 nodes need entries 0 to 3.
    global.nodes = zeroed<win_node_entry>(nodeCount + 1, master);
    global.slots = zeroed<win_dca_slot>(global.dcaCount, master);
    global.userSemaphore = createLock("WRUI", master);
    // Last, since it tells the other nodes that the block is complete.
    global.semaphore = createLock(master, master);
    return global;
}

} // namespace korva::win
