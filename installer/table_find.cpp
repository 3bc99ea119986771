// A lookup that needs nothing of the database but the layout of its trees, and so works before that has started.
#include "foundation/config/config_memory.h"
#include "foundation/config/partitions.h"
#include "foundation/database/tid.h"
#include "foundation/upcalls.h"

#include <cstring>

namespace korva {
namespace {

/// Damaged links may run in a circle.
constexpr int kMaxSteps = 1000;

TID* findBelowHeader(std::uint32_t headerAddress, const char* name)
{
    const auto* header = configRecord<HeaderStart>(headerAddress);
    TID* node = header ? configRecord<TID>(header->dbase_anchor.address()) : nullptr;
    for (int step = 0; node && step < kMaxSteps; ++step) {
        const int order = std::strncmp(name, node->table_name, sizeof node->table_name);
        if (order == 0)
            return node;
        node = configRecord<TID>((order > 0 ? node->greater_node : node->lesser_node).address());
    }
    return nullptr;
}

} // namespace

TID* korvaTableFind(const char* name)
{
    TID* global = cfg_IsSingleNode ? nullptr : findBelowHeader(kConfigBase, name);
    return global ? global : findBelowHeader(cfg_NodeList[0].nvhead_addr, name);
}

} // namespace korva
