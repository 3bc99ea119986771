#include "monitor/transfer/lookup_table.h"

#include "foundation/database/ownership.h"
#include "foundation/database/records.h"
#include "foundation/database/tables.h"
#include "foundation/executive/process.h"

namespace korva {

FileLookup* j758_find_lookup(int mode)
{
    constexpr std::uint32_t kFillTicks = 5000;

    TID* tid = nullptr;
    const db_status status = create_table(nullptr, 1, sizeof(FileLookup), NVRAM_TBL, "J758LOOK", &tid);
    if ((status & ~DB_EXISTS) != DB_OK)
        return nullptr;
    assign_table(tid, Pid::none);
    set_records(tid, 1);
    if (mode == kLookupUser && status != DB_EXISTS)
        pause_p(kFillTicks);
    return locateRecord<FileLookup>(tid);
}

} // namespace korva
