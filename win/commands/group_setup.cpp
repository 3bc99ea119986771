/*
 * Turns the configured tables of sub-groups and lock groups into byte maps from output to group
 * number, and into arrays of group records indexed by that number. Both kinds pass through
 * readGroups, which checks the table, and createGroups, which builds the records. The sub-groups
 * must come first: they raise the total of digital outputs by one control point each, and the lock
 * group map is sized by the new total. An empty table leaves the fields of its kind untouched.
 */
#include "win/commands/groups.h"

#include "foundation/database/tables.h"
#include "win/lists.h"
#include "win/processes.h"

#include <algorithm>

namespace korva::win {
namespace {

using GroupRecords = std::span<const win_group_record>;

/// A map holds a group's number in a byte.
constexpr int kHighestGroup = 255;

/// The group of every digital output so far, and the number of groups.
struct GroupMap {
    std::uint8_t* groups;
    std::int16_t count;
};

GroupMap readGroups(const win_global_block& global, GroupRecords records, p2vName reporter)
{
    const std::uint32_t outputs = global.totals.of(Type::digitalOutput);
    GroupMap map{allocate<std::uint8_t>(outputs), 0};
    if (!map.groups)
        panic(reporter, Fault::noGroupMemory);

    for (const win_group_record& record : records) {
        if (record.group < 0 || record.group > kHighestGroup)
            panic(reporter, Fault::groupOutOfRange);
        // This is the highest number seen, not the number of records: groups 2 and 5 alone give 5,
        // and createGroups then makes 1 to 5.
        map.count = std::max(map.count, record.group.value());
        const std::uint32_t end = record.first.value() + record.count.value();
        for (std::uint32_t point = record.first; point < end; ++point) {
            if (point >= outputs)
                panic(reporter, Fault::groupOutOfRange);
            // Zero stands for no group, so the map has to start zeroed for this test to work.
            if (map.groups[point] != 0)
                panic(reporter, Fault::pointInTwoGroups);
            map.groups[point] = static_cast<std::uint8_t>(record.group);
        }
    }
    return map;
}

template <typename Group>
Group* createGroups(int count)
{
    // Creating a semaphore again gives the same one, so all groups of both kinds share it.
    const p2vName name = nameOf('2', 1);
    // One more than asked for, since group numbers start at 1 and slot 0 stays unused.
    auto* groups = allocate<Group>(count + 1);
    if (!groups)
        panic(name, Fault::noGroupMemory);
    for (int group = 1; group <= count; ++group) {
        groups[group].number = static_cast<std::uint16_t>(group);
        groups[group].semaphore = createLock(name, name);
    }
    return groups;
}

void read_sub_group_cfg(win_global_block& global, GroupRecords records, p2vName reporter)
{
    const GroupMap map = readGroups(global, records, reporter);
    global.subGroupRecords = records.data();
    global.subGroupMap = map.groups;
    global.subGroupCount = map.count;
}

void create_sub_lock_group(win_global_block& global)
{
    be32& outputs = global.totals.at(Type::digitalOutput);
    global.subGroups = createGroups<win_sub_group>(global.subGroupCount);
    // With 100 outputs and 3 groups the control points are 100, 101 and 102 and the total becomes
    // 103, so firstControlPoint gives 100. The sub-group map still has 100 bytes and must not be
    // indexed with a control point.
    for (int group = 1; group <= global.subGroupCount; ++group)
        global.subGroups.get()[group].controlPoint = outputs++;
}

void read_do_lock_cfg(win_global_block& global, GroupRecords records, p2vName reporter)
{
    const GroupMap map = readGroups(global, records, reporter);
    // A range in the table may run over the control points. Their bytes are cleared again, so that
    // they belong to no lock group.
    std::fill_n(map.groups + firstControlPoint(global), global.subGroupCount.value(), 0);
    global.lockGroupRecords = records.data();
    global.lockGroupMap = map.groups;
    global.lockGroupCount = map.count;
}

void create_do_lock_group(win_global_block& global)
{
    global.lockGroups = createGroups<win_lock_group>(global.lockGroupCount);
}

} // namespace

void setUpSubGroups(win_global_block& global, p2vName reporter)
{
    if (const auto records = tableRecords<win_group_record>(kSubGroupTable); !records.empty()) {
        read_sub_group_cfg(global, records, reporter);
        create_sub_lock_group(global);
    }
}

void setUpLockGroups(win_global_block& global, p2vName reporter)
{
    if (const auto records = tableRecords<win_group_record>(kLockGroupTable); !records.empty()) {
        read_do_lock_cfg(global, records, reporter);
        create_do_lock_group(global);
    }
}

} // namespace korva::win
