#include "foundation/config/config_memory.h"
#include "foundation/database/images.h"
#include "foundation/database/records.h"
#include "foundation/database/table_data.h"
#include "foundation/database/tables.h"
#include "foundation/database/tree.h"
#include "foundation/support/output.h"

namespace korva {

namespace {

TID* searchFrom(TID* root, const char* name)
{
    return table_search(name, &root) == 0 ? root : nullptr;
}

TID* rootOf(int area)
{
    TID* root = nullptr;
    root_check(&root, area);
    return root;
}

TID* firstPartitionRoot()
{
    const nvhead* header = partitionHeader(0);
    return header ? soundRoot(header->start.dbase_anchor.address()) : nullptr;
}

} // namespace

db_status find_table(const char* name, TID** tid)
{
    *tid = searchFrom(searchSpecialCase(name) ? firstPartitionRoot() : rootOf(kOwnArea), name);
    if (!*tid && grab_image(kGlobalArea) == 0)
        *tid = searchFrom(rootOf(kGlobalArea), name);
    return *tid ? foundStatus(**tid) : DB_NOT_FOUND;
}

db_status get_ctrl_word(const char* name, std::uint16_t* control)
{
    TID* tid = nullptr;
    const db_status status = find_table(name, &tid);
    *control = tid ? tid->control.value() : 0;
    return tid ? DB_OK : status;
}

db_status get_rec_size(const char* name, std::uint16_t* size)
{
    TID* tid = nullptr;
    const db_status status = find_table(name, &tid);
    *size = tid ? tid->record_size.value() : 0;
    return *size != 0 ? DB_OK : status;
}

db_status get_table_parameters(const TID* tid, std::int32_t* max_records, std::int32_t* valid_records, Pid* owner,
                               std::uint16_t* control)
{
    setOutput(max_records, tid->max_records);
    setOutput(valid_records, tid->valid_records);
    setOutput(owner, tid->owner);
    setOutput(control, tid->control);
    return DB_OK;
}

int get_tbl(const char* name, void** data)
{
    *data = nullptr;
    TID* tid = nullptr;
    if (find_table(name, &tid) != DB_OK || tid->valid_records == 0)
        return 0;
    // Callers take the count as the bound of the data.
    if (tid->valid_records < 0 || tid->valid_records > tid->max_records)
        return -1;
    return db_data(kDbLocate, tid, 0, 0, 0, data) == DB_OK ? tid->valid_records.value() : -1;
}

TableContents tableContents(const char* name)
{
    TID* tid = nullptr;
    // Reaching the last record proves that the caller may read them all, and that the data area holds them.
    if (find_table(name, &tid) != DB_OK || tid->valid_records <= 0 ||
        !locateRecord<std::uint8_t>(tid, tid->valid_records - 1))
        return {};
    return {liveData(*tid).first(static_cast<std::size_t>(tid->valid_records) * tid->record_size), tid->record_size};
}

} // namespace korva
