#include "monitor/commands/table_commands.h"

#include "foundation/config/config_memory.h"
#include "foundation/config/partitions.h"
#include "foundation/config/startup.h"
#include "foundation/config/system_pointers.h"
#include "foundation/database/checksums.h"
#include "foundation/database/listings.h"
#include "foundation/database/table_data.h"
#include "foundation/database/tables.h"
#include "foundation/database/tree.h"
#include "foundation/support/text.h"
#include "monitor/frame.h"
#include "os/io.h"

#include <algorithm>

namespace korva {
namespace {

constexpr CommandStatus kNoTableTree = 513;
constexpr CommandStatus kTableInvalid = 514;

/// Where the table's data is read and written: in its RAM copy, when it has one.
std::uint32_t liveAddress(const TID& tid)
{
    const std::uint32_t stored = tid.db_addr.address();
    return tid.control & USE_DATA_IN_NVRAM ? stored : cfg_TranslateAddress(tid.control, stored);
}

bool hasRamCopy(const TID& tid)
{
    return liveAddress(tid) != tid.db_addr.address();
}

const char* changeMark(const TID& tid)
{
    return std::ranges::equal(liveData(tid), storedData(tid)) ? "" : "*";
}

void listTree(TID* root)
{
    J685_Print("NAME      ADDRESS   # of RECORDS  RECORD SIZE NVRAM ADDR");
    J685_Print("========  ========  ============  =========== ==========");
    J685_Dir_Search(root);
    J685_Print(" ");
}

CommandStatus noTablesTo(const char* verb)
{
    os::printErr("ERROR: Root TID is NULL. No configuration tables to %s\n", verb);
    return kNoTableTree;
}

std::string describe(const TID& tid)
{
    if (tid.max_records == 0)
        return "Table has NO records";

    std::string line = formatted("Table has %d records starting at 0x%08X", tid.max_records.value(), liveAddress(tid));
    if (hasRamCopy(tid))
        line += formatted(" (NVADDR:0x%08X%s)", tid.db_addr.address(), changeMark(tid));
    const int partition = partitionOf(tid.control);
    return line + formatted(", size:%d Partition:", tid.record_size.value()) +
           (partition == kGlobalPartition ? "GLOBAL" : std::to_string(partition));
}

void compareChecksum(const char* what, std::uint16_t stored, std::uint16_t computed)
{
    if (stored != computed)
        os::printf("  %s Checksum is:$%04x - Expecting:$%04x\n", what, stored, computed);
}

CommandStatus reportInvalidTable()
{
    const TID* tid = J581_VerifyTidChecksumGetInvTID();
    if (!tid)
        return kTableInvalid;

    os::printf("Invalid node found: Table[%.8s] TID:" KORVA_POINTER " ->db_addr:" KORVA_POINTER "\n", tid->table_name,
               toAddress(tid), tid->db_addr.address());
    compareChecksum("TID", tid->tid_checksum, expectedTidChecksum(*tid));
    if (const int size = J581_DataTblSize(tid); size > 0)
        compareChecksum("TBL", tid->tbl_checksum, tvx_checksum(tid->db_addr, size));
    J581_PrintTID(tid, 0);
    return kTableInvalid;
}

} // namespace

void J685_Display_Tid(const TID& tid)
{
    std::string line = formatted("%-8.8s  %08x  %7d       %6u", tid.table_name, liveAddress(tid),
                                 tid.valid_records.value(), tid.record_size.value());
    if (hasRamCopy(tid))
        line += formatted("       %08x%s", tid.db_addr.address(), changeMark(tid));
    J685_Print(line);
}

void J685_Dir_Search(TID* root)
{
    walkTree(root, TreeOrder::byName, J685_Display_Tid);
}

CommandStatus J685_Directory(Arguments arguments)
{
    if (arguments.size() != 1)
        return kCommandError;

    if (cfg_NodeList[ownPartition()].System_Node_id > 0) {
        if (TID* globalRoot = tidAt(systemPointer(kSysGlobalTableRoot))) {
            J685_Print("Global Tables:");
            listTree(globalRoot);
        }
        os::printf("Velmoris Partition:%d\n", cfg_VelmorisNode + 1);
    }

    const nvhead* header = partitionHeader(cfg_VelmorisNode);
    TID* root = header ? tidAt(header->start.dbase_anchor.address()) : nullptr;
    if (!root)
        return noTablesTo("list");
    listTree(root);
    return kSuccess;
}

CommandStatus J685_Find_Tbl(Arguments arguments)
{
    if (arguments.size() != 2)
        return kCommandError;
    if (systemPointer(kSysTableRoot) == 0)
        return noTablesTo("search");

    TID* tid = nullptr;
    if (find_table(arguments[1], &tid) & DB_NOT_FOUND || !tid)
        return kInvalidId;
    J685_Print(describe(*tid));
    return kSuccess;
}

CommandStatus J685_VerifyDatabase()
{
    J581_VerifyTidChecksumGetInvTID();
    TID* root = tidAt(systemPointer(kSysTableRoot));
    if (!root)
        return fail(kNoTableTree, "ERROR: Could not get database 'root'");
    if (!J581_VerifyTidChecksum(root))
        return reportInvalidTable();
    if (cfg_IsSingleNode) {
        J685_Print("All tables are OK");
        return kSuccess;
    }

    os::printf("All tables on node %d are OK\n", cfg_VelmorisNode + 1);
    if (!J581_VerifyTidChecksum(tidAt(systemPointer(kSysGlobalTableRoot)))) {
        J685_Print("\nError in a global table:");
        return reportInvalidTable();
    }
    J685_Print("Global tables are also OK");
    return kSuccess;
}

} // namespace korva
