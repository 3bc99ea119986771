#include "foundation/config/config_memory.h"
#include "foundation/config/partitions.h"
#include "foundation/config/system_pointers.h"
#include "foundation/database/checksums.h"
#include "foundation/database/tree.h"
#include "os/io.h"

#include <unordered_set>
#include <utility>

namespace korva {

namespace {

TID* invalidTID;

void giveConfigurationChecksum(TID& tid)
{
    tid.control |= TBL_CSUM_CALCULATED;
    renewChecksums(tid);
}

void generateBelow(std::uint32_t anchor, bool verbose)
{
    walkTree(tidAt(anchor), TreeOrder::parentFirst, [verbose](TID& tid) {
        const int size = J581_DataTblSize(&tid);
        if (size > 0)
            giveConfigurationChecksum(tid);
        if (verbose && size > 0)
            os::printf("Checking table:'%.8s'  \r\n", tid.table_name);
        else if (verbose)
            os::printf("Skipping table:'%.8s' cause:%d \r\n", tid.table_name, size);
    });
}

std::uint32_t anchorOf(int partition)
{
    const nvhead* header = partitionHeader(partition);
    return header ? header->start.dbase_anchor.address() : 0;
}

/// Applications set the count of a new table in place, and leave the checksum as it was for a count of 0.
bool acceptIdentifier(TID& tid)
{
    if (tid.tid_checksum == expectedTidChecksum(tid))
        return true;
    TID empty = tid;
    empty.valid_records = 0;
    if (tid.tid_checksum != expectedTidChecksum(empty))
        return false;
    if (tid.valid_records < 0 || tid.valid_records > tid.max_records)
        tid.valid_records = tid.max_records;
    renewTidChecksum(tid);
    return true;
}

bool acceptData(TID& tid)
{
    if (J581_DataTblSize(&tid) <= 0) {
        // A run-time checksum stays: without it the next `create_table` would drop the records.
        if (!(tid.control & CHECKSUM_FLAG))
            tid.tbl_checksum = 0;
        tid.control &= ~TBL_CSUM_CALCULATED;
        renewTidChecksum(tid);
        return true;
    }
    if (!(tid.control & TBL_CSUM_CALCULATED))
        giveConfigurationChecksum(tid);
    return tid.tbl_checksum == expectedDataChecksum(tid);
}

/// A bad link counts against the table that holds it.
bool acceptLinks(const TID& tid, std::unordered_set<const TID*>& reached)
{
    const auto sound = [&](const Ptr32<TID>& link) {
        return !link || (tidAt(link.address()) && reached.insert(link).second);
    };
    return sound(tid.lesser_node) && sound(tid.greater_node);
}

bool verifyBelow(std::uint32_t anchor)
{
    return anchor == 0 || (tidAt(anchor) && J581_VerifyTidChecksum(tidAt(anchor)));
}

} // namespace

int J581_GenerateTableCSum(int verbose)
{
    invalidTID = nullptr;
    if (cfg_IsSingleNode) {
        if (anchorOf(0) == 0)
            return 0;
        generateBelow(anchorOf(0), verbose);
    } else {
        if (verbose)
            os::puts("Checking Global tables...");
        generateBelow(systemPointer(kSysGlobalTableRoot), verbose);
        for (int partition = 0; partition < cfg_NodeCount; ++partition) {
            if (verbose)
                os::printf("\nChecking node #%d tables...\n", partition);
            generateBelow(anchorOf(partition), verbose);
        }
    }
    if (verbose)
        os::puts("Table check complete     ");
    return 1;
}

int J581_VerifyDatabase()
{
    invalidTID = nullptr;
    bool valid = verifyBelow(systemPointer(kSysGlobalTableRoot));
    for (int partition = 0; valid && partition < cfg_NodeCount; ++partition)
        valid = verifyBelow(anchorOf(partition));
    return valid;
}

int J581_VerifyTidChecksum(TID* tid)
{
    std::unordered_set<const TID*> reached{tid};
    TID* refused = nullptr;
    const bool linked = walkTree(tid, TreeOrder::parentFirst, [&](TID& node) {
        if (!refused && !(acceptIdentifier(node) && acceptData(node) && acceptLinks(node, reached)))
            refused = &node;
    });
    if (!invalidTID)
        invalidTID = refused;
    return linked && !refused;
}

TID* J581_VerifyTidChecksumGetInvTID()
{
    return std::exchange(invalidTID, nullptr);
}

} // namespace korva
