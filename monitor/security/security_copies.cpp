#include "foundation/database/table_data.h"
#include "foundation/database/tree.h"
#include "foundation/memory/heap.h"
#include "foundation/system/error_log.h"
#include "monitor/security/login.h"
#include "os/io.h"

#include <cstring>

namespace korva {
namespace {

/// A table's rows, kept for the life of the module from the first time they were found intact.
struct SafeCopy {
    const char* table;
    std::uint32_t recordSize;
    const char* noMemoryText;
    const void* rows = nullptr;
    int count = 0;
};

SafeCopy userCopy{kUserTable, sizeof(UserRecord), "CSMSUC: Can't allocate memory for Q935USER table."};
SafeCopy roleCopy{kRoleTable, sizeof(RoleRecord), "CSMSRC: Can't allocate memory for Q935RADR table."};

/// The database may be cleared or damaged, so this trusts nothing that its checksums do not cover.
std::span<const std::uint8_t> intactRows(const char* name, std::uint32_t recordSize)
{
    TID* table = nullptr;
    if (root_check(&table, kOwnArea) != 0 || table_search(name, &table) != 0 || table->record_size != recordSize)
        return {};

    const auto data = storedData(*table);
    const std::uint64_t size = dataSize(table->control, table->valid_records, recordSize);
    if (size > data.size() || tvx_checksum(data.data(), static_cast<std::uint32_t>(size)) != table->tbl_checksum)
        return {};
    return data.first(static_cast<std::size_t>(size));
}

void makeCopy(SafeCopy& copy)
{
    const auto rows = intactRows(copy.table, copy.recordSize);
    if (rows.empty())
        return;

    void* block = korva::malloc(rows.size());
    if (!block) {
        _kernel_error_log(copy.noMemoryText);
        os::puts(copy.noMemoryText);
        return;
    }
    copy.rows = std::memcpy(block, rows.data(), rows.size());
    copy.count = static_cast<int>(rows.size() / copy.recordSize);
}

template <typename Record>
int rowsOf(SafeCopy& copy, const Record** rows)
{
    if (copy.count == 0)
        makeCopy(copy);
    if (rows)
        *rows = static_cast<const Record*>(copy.rows);
    return copy.count;
}

} // namespace

int J779_Security_Available(const UserRecord** rows)
{
    return rowsOf(userCopy, rows);
}
int J779_RADIUS_Roles_Available(const RoleRecord** rows)
{
    return rowsOf(roleCopy, rows);
}

} // namespace korva
