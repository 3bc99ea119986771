#include "win/master/global_block.h"

#include "foundation/database/ownership.h"
#include "foundation/database/records.h"
#include "foundation/database/table_data.h"
#include "foundation/database/tables.h"
#include "win/commands/groups.h"
#include "win/points/point_table.h"
#include "win/processes.h"

#include <algorithm>
#include <cstddef>

namespace korva::win {
namespace {

/// A `RecordDefinition` with its elements.
template <std::size_t count>
struct Definition {
    RecordDefinition head{count};
    std::array<ElementDefinition, count> elements;
};

/// For a record whose elements have these sizes, and follow each other. A negative size is a gap.
template <int... sizes>
const RecordDefinition* elementsOf()
{
    static const auto definition = [] {
        Definition<((sizes > 0) + ...)> made{};
        auto element = made.elements.begin();
        int offset = 0;
        for (const int size : {sizes...}) {
            if (size > 0)
                *element++ = {static_cast<std::uint16_t>(offset), static_cast<std::int16_t>(size)};
            offset += std::abs(size);
        }
        return made;
    }();
    return &definition.head;
}

const RecordDefinition* definitionOf(Type type)
{
    switch (type) {
    case Type::counter:
    case Type::statistics:
        return elementsOf<2, 4, 4, 4>();
    case Type::analogInput:
        return elementsOf<2, 2, 2, 2, 4>();
    case Type::analogOutput:
    case Type::system:
        return elementsOf<2, 2, 2>();
    case Type::complexObject:
        return elementsOf<2, 6, -10, 6, -2, 6>();
    case Type::generic:
        return elementsOf<4, 2, 16, -16, 16, 4, 4, 4>();
    default:
        return elementsOf<1>();
    }
}

void win_mem_clr(std::span<std::uint8_t> bytes)
{
    std::ranges::fill(bytes, 0);
}

struct Table {
    std::uint8_t* records;
    bool kept; ///< It has the records of the last run; otherwise it is zero-filled.
};

Table create_plexar_tbl(const char* name, std::uint32_t recordSize, std::uint32_t records,
                        const RecordDefinition* definition, std::uint16_t scope, bool inNvram, p2vName reporter)
{
    const auto count = static_cast<std::int32_t>(records);
    const std::uint16_t control = scope | (inNvram ? NVRAM_TBL : RAM_TBL);
    TID* table = nullptr;
    const db_status status = create_table(definition, count, recordSize, control, name, &table);
    if (status != DB_OK && status != DB_EXISTS)
        panic(reporter, Fault::table);

    const bool kept = inNvram && status == DB_EXISTS && table->valid_records == count;
    if (assign_table(table, ownPid()) != DB_OK || set_records(table, count) != DB_OK)
        panic(reporter, Fault::table);
    const std::span data = liveData(*table);
    if (data.size() < std::uint64_t{records} * recordSize)
        panic(reporter, Fault::table);
    if (!kept)
        win_mem_clr(data);
    return {data.data(), kept};
}

bool createTable(win_global_block& global, Type type, std::uint32_t records, std::uint16_t scope, p2vName reporter)
{
    const TableLayout& layout = layoutOf(type);
    const bool inNvram = (global.configuration->options & layout.keepOption) != 0;
    const Table table =
        create_plexar_tbl(layout.name, layout.recordSize, records, definitionOf(type), scope, inNvram, reporter);
    global.tables[layout.slot] = table.records;
    return table.kept;
}

/// Takes from a kept record what only meant something to the last run: values of its counter, addresses in its heap.
void forgetLastRun(const PointTable& table, Type type, std::uint32_t point)
{
    if (type == Type::counter) {
        table.record<win_counter_record>(point).frozenAt = 0;
    } else if (type == Type::complexObject) {
        auto& object = table.record<win_complex_record>(point);
        object.digitalInputs = object.counters = object.analogInputs = {};
        table.mark(point, kDefined, false);
    } else if (type == Type::generic) {
        auto& generic = table.record<win_generic_record>(point);
        if (q926_IsVariableData(generic.type) == 1)
            generic.value = generic.output = {};
        generic.bufferLength = 0;
        table.mark(point, kDefined | kWritable, false);
    }
}

} // namespace

win_global_block& createGlobalBlock(std::uint16_t scope, p2vName reporter)
{
    const Table table =
        create_plexar_tbl(kGlobalBlockTable, sizeof(win_global_block), 1, nullptr, scope, false, reporter);
    return *reinterpret_cast<win_global_block*>(table.records);
}

void createSystemTable(win_global_block& global, std::uint16_t scope, p2vName reporter)
{
    createTable(global, Type::system, 1, scope, reporter);
}

void createPointTables(win_global_block& global, std::uint16_t scope, p2vName reporter)
{
    for (const Type type : kPointTypes) {
        const bool kept = createTable(global, type, global.totals.of(type), scope, reporter);
        const PointTable table(global, type);
        for (std::uint32_t point = 0; kept && point < table.size(); ++point)
            forgetLastRun(table, type, point);
    }

    // Nobody controls a sub-group yet, whatever the last run left.
    const PointTable outputs(global, Type::digitalOutput);
    for (std::uint32_t point = firstControlPoint(global); point < outputs.size(); ++point)
        outputs.flags(point) = kOnLine;
}

} // namespace korva::win
