#include "menus/windows/point_cursor.h"

#include "foundation/database/tables.h"
#include "win/api/points.h"

#include <algorithm>
#include <limits>

namespace korva {
namespace {

struct PointTable {
    DisplayType type;
    const char* name;
};
constexpr PointTable kPointTables[] = {
    {DisplayType::digitalInputs, win::kDigitalInputTable},
    {DisplayType::digitalOutputs, win::kDigitalOutputTable},
    {DisplayType::counters, win::kCounterTable},
    {DisplayType::analogInputs, win::kAnalogInputTable},
    {DisplayType::analogOutputs, win::kAnalogOutputTable},
    {DisplayType::devices, win::kStatisticsTable},
    {DisplayType::cosBuffer, win::kDigitalInputTable},
    {DisplayType::soeBuffer, win::kDigitalInputTable},
    {DisplayType::complexObjects, win::kComplexObjectTable},
    {DisplayType::genericData, win::kGenericTable},
};

bool locate(vr_point_cursor& cursor)
{
    const auto* table = std::ranges::find(kPointTables, cursor.type, &PointTable::type);
    if (table == std::end(kPointTables))
        return false;
    cursor.count = std::max(get_tbl(table->name, &cursor.records), 0);
    return cursor.count > 0;
}

} // namespace

int vr_find_point_32(vr_point_cursor* cursor, std::uint32_t index)
{
    if (!cursor || (!cursor->records && !locate(*cursor)) || index >= cursor->count)
        return 0;
    cursor->index = index;
    return 1;
}

int vr_find_point(vr_point_cursor* cursor, std::uint32_t index)
{
    constexpr std::uint32_t kMost = std::numeric_limits<std::uint16_t>::max();
    const int found = vr_find_point_32(cursor, index);
    if (cursor) {
        cursor->index = std::min(cursor->index, kMost);
        cursor->count = std::min(cursor->count, kMost);
    }
    return found;
}

} // namespace korva
