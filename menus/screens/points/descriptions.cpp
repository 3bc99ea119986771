#include "menus/screens/points/descriptions.h"

#include "foundation/database/records.h"
#include "foundation/database/tables.h"
#include "foundation/support/text.h"
#include "menus/texts/texts.h"

namespace korva::menus {

Descriptions::Descriptions(const char* table)
{
    if ((find_table(table, &table_) & ~DB_NO_RECORD_DEF) == DB_OK)
        get_table_parameters(table_, nullptr, &count_, nullptr, nullptr);
}

std::string_view Descriptions::of(std::uint32_t point, std::size_t most) const
{
    const char* record =
        std::int64_t{point} < count_ ? locateRecord<char>(table_, static_cast<std::int32_t>(point)) : nullptr;
    return record ? fieldText({record, table_->record_size}).substr(0, most) : text(Text::noDescription);
}

} // namespace korva::menus
