#include "monitor/security/dump_mask.h"

#include "foundation/config/config_memory.h"
#include "foundation/config/image_check.h"
#include "foundation/config/partitions.h"
#include "foundation/database/table_data.h"
#include "foundation/database/tree.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/nv_heap.h"
#include "foundation/support/text.h"
#include "korva8360/flash_regions.h"
#include "monitor/security/host_keys.h"
#include "monitor/security/passwords.h"
#include "monitor/security/user_record.h"
#include "os/fpga.h"

#include <algorithm>

namespace korva {
namespace {

constexpr std::uint8_t kHidden = 0xFF;

/// Where the records of a table hold a secret. With a record size of 0, or one that is not the table's, all is secret.
struct SecretTable {
    std::string_view name;
    std::uint32_t recordSize = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

template <typename Record>
constexpr SecretTable confirmationIn(std::string_view name)
{
    return {name, sizeof(Record), offsetof(Record, confirmationPassword), sizeof Record::confirmationPassword};
}

constexpr SecretTable kSecretTables[] = {
    {kPasswordStore},
    {kDsaKeyTable},
    {kRsaKeyTable},
    confirmationIn<UserRecord>(kUserTable),
    confirmationIn<RoleRecord>(kRoleTable),
};

/// The headers of the global area and of every partition; null for one that is missing.
std::vector<const HeaderStart*> areaHeaders()
{
    std::vector<const HeaderStart*> headers = {&baseHeader()};
    for (int partition = 0; !cfg_IsSingleNode && partition < cfg_NodeCount; ++partition) {
        const nvhead* header = partitionHeader(partition);
        headers.push_back(header ? &header->start : nullptr);
    }
    return headers;
}

/// Nothing ever looks at the tables of the partitions beyond the limit.
bool hasIgnoredPartitions()
{
    const auto& global = *fromAddress<multinode_nvhead>(kConfigBase);
    return std::ranges::count_if(global.partitions, [](auto& slot) { return slot.node_anchor != nullptr; }) >
           kMaxPartitions;
}

} // namespace

DumpMask DumpMask::none()
{
    DumpMask mask;
    mask.shown_.push_back({0, UINT64_MAX});
    return mask;
}

DumpMask DumpMask::ofMemory()
{
    DumpMask mask;
    mask.showDatabase();
    for (const nvblock* block = firstNvBlock(); block; block = nextNvBlock(*block))
        mask.show(recordBytes(*block));
    for (const FLASHREGIONPARMS& region : FlashRegionParms)
        mask.shown_.push_back({region.base, region.flashSize});
    mask.shown_.push_back({os::kFpgaBase, os::kFpgaSize});
    return mask;
}

DumpMask DumpMask::ofImage(std::span<const std::uint8_t> image)
{
    DumpMask mask;
    const auto visit = [&](const TID& table, std::span<const std::uint8_t> data) {
        mask.hideSecrets(table, kConfigBase + (data.data() - image.data()), data.size());
    };
    const bool single = imageType(image, ImageKind::built) == ConfigType::singlePartition;
    // Behind the image, configuration memory has been cleared.
    if (checkConfigImage(image, ImageKind::built, visit) == ImageFault::none && (single || !hasIgnoredPartitions()))
        mask.shown_.push_back({kConfigBase, kConfigEnd - kConfigBase});
    return mask;
}

void DumpMask::apply(std::uint32_t address, std::span<std::uint8_t> bytes) const
{
    const auto holdsAddress = [&](const Range& range) {
        return address >= range.start && address - range.start < range.size;
    };
    for (std::uint8_t& byte : bytes) {
        if (std::ranges::none_of(shown_, holdsAddress) || std::ranges::any_of(secret_, holdsAddress))
            byte = kHidden;
        ++address;
    }
}

void DumpMask::show(std::span<const std::uint8_t> memory)
{
    shown_.push_back({toAddress(memory.data()), memory.size()});
}

void DumpMask::showDatabase()
{
    const auto showTable = [&](const TID& table) {
        show(recordBytes(table));
        for (const auto data : {storedData(table), liveData(table)}) {
            show(data);
            hideSecrets(table, toAddress(data.data()), data.size());
        }
    };

    // Behind a broken link there may be a table with secrets, so then what lies between the tables stays hidden.
    bool everyTableFound =
        isUsed(baseHeader()) && isHeapStart(baseHeader().nvram_free) && (cfg_IsSingleNode || !hasIgnoredPartitions());
    for (const HeaderStart* header : areaHeaders()) {
        TID* root = header ? tidAt(header->dbase_anchor.address()) : nullptr;
        const bool linked = walkTree(root, TreeOrder::byName, showTable);
        everyTableFound = everyTableFound && linked && header && root == header->dbase_anchor;
    }
    const std::uint32_t headerSize = cfg_IsSingleNode ? sizeof(nvhead) : sizeof(multinode_nvhead);
    shown_.push_back({kConfigBase, everyTableFound ? baseHeader().nvram_free - kConfigBase : headerSize});
}

void DumpMask::hideSecrets(const TID& table, std::uint32_t address, std::uint32_t size)
{
    const auto* secret = std::ranges::find(kSecretTables, fieldText(table.table_name), &SecretTable::name);
    if (secret == std::end(kSecretTables))
        return;
    if (secret->recordSize == 0 || secret->recordSize != table.record_size) {
        secret_.push_back({address, size});
        return;
    }
    for (std::uint32_t record = 0; record < size; record += secret->recordSize)
        secret_.push_back({address + record + secret->offset, secret->length});
}

} // namespace korva
