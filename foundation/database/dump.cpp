#include "foundation/config/config_memory.h"
#include "foundation/config/header_listing.h"
#include "foundation/config/partitions.h"
#include "foundation/config/startup.h"
#include "foundation/config/system_pointers.h"
#include "foundation/database/listings.h"
#include "foundation/database/tree.h"
#include "foundation/support/text.h"
#include "os/io.h"

#include <string>

namespace korva {

namespace {

void printTableLine(const TID& tid)
{
    const std::uint32_t size = static_cast<std::uint32_t>(tid.max_records) * tid.record_size;
    const std::string sizeText =
        formatted("%2d x%3d =%3d bytes", tid.max_records.value(), tid.record_size.value(), size);
    const bool runTime = toAddress(&tid) > baseHeader().nvram_free;
    os::printf("$%08x: [%-8.8s]%s", toAddress(&tid), tid.table_name, runTime ? "* " : "  ");
    if (tid.max_records == 0) {
        os::printf(" <No Data Table>             (%s)\n", sizeText.c_str());
        return;
    }

    const std::uint32_t data = tid.db_addr.address();
    os::printf("Data @ $%08x - $%08x (%s)", data, data + size - 1, sizeText.c_str());
    const std::uint32_t copy = cfg_TranslateAddress(tid.control, data);
    if (!(tid.control & USE_DATA_IN_NVRAM) && copy != data)
        os::printf(" NV@$%08x", copy);
    os::puts("");
}

void printPartition(int partition, int verbose)
{
    os::printf("Partition #%d header:\n", partition);
    if (const nvhead* header = partitionHeader(partition)) {
        J592_PrintConfigSingleNodeHeader(header, verbose);
        const std::uint32_t root = header->start.dbase_anchor.address();
        if (root == 0)
            os::puts("\n** No tables");
        else
            os::printf("\nPartition #%d Tables: root:$%08x\n", partition, root);
        printTID(tidAt(root));
    } else {
        os::puts("<< Empty Partition >>");
    }
    os::puts("--------------");
}

} // namespace

int J581_DumpDatabase()
{
    if (baseHeader().cfg_type == ConfigType::multiPartition) {
        const auto* header = fromAddress<multinode_nvhead>(kConfigBase);
        J592_PrintConfigMultiNodeHeader(header, 1);
        printConfigMultiNodeDbase(header, 1);
    } else {
        const auto* header = fromAddress<nvhead>(kConfigBase);
        J592_PrintConfigSingleNodeHeader(header, 1);
        printConfigSingleNodeDBase(header, 1);
    }
    return 0;
}

int printConfigSingleNodeDBase(const nvhead*, int)
{
    TID* root = tidAt(systemPointer(kSysTableRoot));
    printTID(root);
    return root ? 0 : 1;
}

int printConfigMultiNodeDbase(const multinode_nvhead*, int verbose)
{
    TID* root = tidAt(systemPointer(kSysGlobalTableRoot));
    if (!root)
        return 1;
    os::printf("* Global Tables: root:$%08x\n", toAddress(root));
    printTID(root);
    os::puts("\n\n-------------\nPartitions:\n-------------");
    for (int partition = 0; partition < cfg_NodeCount; ++partition)
        printPartition(partition, verbose);
    cfg_VelmorisNode = 0;
    return 0;
}

void printTID(TID* tid)
{
    walkTree(tid, TreeOrder::byName, printTableLine);
}

} // namespace korva
