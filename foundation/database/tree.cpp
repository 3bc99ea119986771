#include "foundation/database/tree.h"

#include "foundation/config/config_memory.h"
#include "foundation/config/partitions.h"
#include "foundation/config/system_pointers.h"
#include "foundation/database/checksums.h"
#include "foundation/support/text.h"

#include <cstring>
#include <unordered_set>

namespace korva {

const char root_name[9] = "MMMMMMMM";
const std::int32_t map_record_fmt[11] = {5, 0, 4, 4, 8, 12, 4, 16, 4, 20, 4};

namespace {

constexpr const char* specialCase[] = {"LANGINFO"};
constexpr std::size_t kNameSize = sizeof TID::table_name;
/// A longer way down runs in a circle.
constexpr std::uint32_t kMostTables = (kConfigEnd - kConfigBase) / sizeof(TID);

AreaAnchors anchorsOf(int area)
{
    if (cfg_IsSingleNode) {
        if (area == kOwnArea || area == kGlobalArea || area == kHeapArea)
            return {systemPointer(kSysNvramBase), systemPointer(kSysNvramFree), systemPointer(kSysTableRoot)};
    } else if (area == kGlobalArea) {
        return {systemPointer(kSysGlobalMemoryBase), systemPointer(kSysGlobalNvramFree),
                systemPointer(kSysGlobalTableRoot)};
    } else if (area == kGlobalHeaderArea) {
        return {systemPointer(kSysGlobalMemoryBase), 0, 0};
    } else if (area >= 1 && area <= MAX_NODES) {
        const int partition = area - 1;
        return {systemPointer(kSysPartitionHeader + partition), systemPointer(kSysPartitionNvramFree + partition),
                systemPointer(kSysPartitionTableRoot + partition)};
    }
    return {};
}

} // namespace

db_status anchor_info(AreaAnchors* anchors, int area)
{
    const AreaAnchors found = anchorsOf(area);
    const bool complete = found.base != 0 && (area == kGlobalHeaderArea || (found.free != 0 && found.root != 0));
    *anchors = complete ? found : AreaAnchors{};
    return complete ? DB_OK : DB_BAD_AREA;
}

TID* tidAt(std::uint32_t address)
{
    return configRecord<TID>(address);
}

TID* soundRoot(std::uint32_t anchor)
{
    TID* root = tidAt(anchor);
    return root && root->tid_checksum == expectedTidChecksum(*root) ? root : nullptr;
}

int root_check(TID** root, int area)
{
    *root = soundRoot(systemPointer(area == kGlobalArea ? kSysGlobalTableRoot : kSysTableRoot));
    return *root ? 0 : 1;
}

std::vector<TID*> treeRoots()
{
    std::vector<TID*> roots;
    const auto add = [&](const auto* header) {
        if (TID* root = header ? tidAt(header->start.dbase_anchor.address()) : nullptr)
            roots.push_back(root);
    };
    add(globalHeader());
    for (int partition = 0; partition < cfg_NodeCount; ++partition)
        add(partitionHeader(partition));
    return roots;
}

void cpy_name(char* destination, const char* source)
{
    for (std::size_t i = 0; i < kNameSize; ++i) {
        destination[i] = upperCase(source[i]);
        if (destination[i] == '\0')
            return;
    }
}

int searchSpecialCase(const char* name)
{
    char wanted[kNameSize] = {};
    cpy_name(wanted, name);
    for (const char* special : specialCase)
        if (fieldText(wanted) == special)
            return 1;
    return 0;
}

int table_search(const char* name, TID** cursor)
{
    char wanted[kNameSize] = {};
    cpy_name(wanted, name);
    for (std::uint32_t depth = 0; *cursor && depth < kMostTables; ++depth) {
        const TID& node = **cursor;
        const int order = std::strncmp(wanted, node.table_name, kNameSize);
        const std::uint32_t link = (order < 0 ? node.lesser_node : node.greater_node).address();
        if (order == 0 || link == 0)
            return order;
        *cursor = tidAt(link);
    }
    *cursor = nullptr;
    return 1;
}

db_status foundStatus(const TID& tid)
{
    return (tid.control & kElementKindMask) == MULTI_ELEMENT && !tid.record_def ? DB_NO_RECORD_DEF : DB_OK;
}

bool walkLinks(std::uint32_t root, const std::function<const TID*(std::uint32_t)>& locate, TreeOrder order,
               const std::function<void(const TID&)>& visit)
{
    // Trees are not balanced, and may be deeper than any stack.
    struct Step {
        const TID* tid;
        bool lesserDone;
    };
    std::vector<Step> steps;
    std::unordered_set<std::uint32_t> reached;
    bool sound = true;
    const auto follow = [&](std::uint32_t link) {
        if (link == 0)
            return;
        const TID* tid = locate(link);
        if (tid && reached.insert(link).second)
            steps.push_back({tid, false});
        else
            sound = false;
    };

    for (follow(root); !steps.empty();) {
        const auto [tid, lesserDone] = steps.back();
        steps.pop_back();
        if (lesserDone == (order == TreeOrder::byName))
            visit(*tid);
        if (lesserDone) {
            follow(tid->greater_node.address());
        } else {
            steps.push_back({tid, true});
            follow(tid->lesser_node.address());
        }
    }
    return sound;
}

bool walkTree(TID* root, TreeOrder order, const std::function<void(TID&)>& visit)
{
    return walkLinks(toAddress(root), tidAt, order, [&](const TID& tid) { visit(const_cast<TID&>(tid)); });
}

} // namespace korva
