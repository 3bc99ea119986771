#include "monitor/configuration/table_directory_check.h"

#include "foundation/config/config_memory.h"
#include "foundation/config/system_pointers.h"
#include "foundation/database/tid.h"
#include "os/io.h"

#include <cstddef>
#include <set>
#include <vector>

namespace korva {
namespace {

constexpr CommandStatus kNoRoot = 513;

template <typename Record>
Record* recordAt(std::span<std::uint8_t> memory, std::uint32_t address)
{
    if (!inConfigMemory(address, sizeof(Record)) || address - kConfigBase + sizeof(Record) > memory.size())
        return nullptr;
    return reinterpret_cast<Record*>(&memory[address - kConfigBase]);
}

struct Side {
    Ptr32<TID> TID::*link;
    const char* name;
    int addressDigits;
};
constexpr Side kSides[] = {{&TID::lesser_node, "Lesser", 8}, {&TID::greater_node, "Greater", 4}};

class Walk {
public:
    Walk(std::span<std::uint8_t> memory, std::uint32_t lowest, std::uint32_t highest)
        : memory_(memory), lowest_(lowest), highest_(highest)
    {
    }

    bool from(std::uint32_t root)
    {
        pending_ = {root};
        reached_ = {root};
        while (!pending_.empty()) {
            const std::uint32_t node = pending_.back();
            pending_.pop_back();
            for (const Side& side : kSides)
                if (!follow(node, side))
                    return false;
        }
        return true;
    }

private:
    bool follow(std::uint32_t address, const Side& side)
    {
        TID& node = *recordAt<TID>(memory_, address);
        const std::uint32_t link = (node.*side.link).address();
        if (link == 0)
            return true;
        if (link >= highest_) {
            node.*side.link = nullptr;
            node.tid_checksum = tvx_checksum(&node, offsetof(TID, tid_checksum));
            return true;
        }

        const TID* child = recordAt<TID>(memory_, link);
        if (link < lowest_ || !child || !reached_.insert(link).second) {
            os::printErr("ERROR: '%s' Node pointer is invalid: $%08x\n\r", side.name, link);
            return false;
        }
        if (child->parent_node.address() != address) {
            os::printErr("ERROR: Reference to parent node ($%0*x) is invalid:$%0*x \n\r", side.addressDigits, address,
                         side.addressDigits, child->parent_node.address());
            return false;
        }
        pending_.push_back(link);
        return true;
    }

    std::span<std::uint8_t> memory_;
    std::uint32_t lowest_;
    std::uint32_t highest_;
    std::vector<std::uint32_t> pending_;
    std::set<std::uint32_t> reached_;
};

CommandStatus verifyArea(std::span<std::uint8_t> memory, std::uint32_t headerAddress)
{
    const auto* header = recordAt<HeaderStart>(memory, headerAddress);
    if (!header)
        return kCommandError;
    return verifyDirectory(memory, header->dbase_anchor.address(), headerAddress, header->nvram_free);
}

} // namespace

CommandStatus verifyDirectory(std::span<std::uint8_t> memory, std::uint32_t root, std::uint32_t lowest,
                              std::uint32_t highest)
{
    if (!recordAt<TID>(memory, root)) {
        os::printErr("ERROR: Root TID is NULL. Configuration not verified\n\r");
        return kNoRoot;
    }
    return Walk(memory, lowest, highest).from(root) ? kSuccess : kCommandError;
}

CommandStatus verifyDirectories(std::span<std::uint8_t> memory)
{
    const auto* global = recordAt<multinode_nvhead>(memory, kConfigBase);
    if (global && global->start.cfg_type == ConfigType::multiPartition) {
        int partitions = 0;
        for (const PartitionSlot& slot : global->partitions) {
            if (!slot.node_anchor || ++partitions > kMaxPartitions)
                continue;
            if (const CommandStatus status = verifyArea(memory, slot.node_anchor.address()); status != kSuccess)
                return status;
        }
    }
    return verifyArea(memory, kConfigBase);
}

CommandStatus J685_Verify_TableDirectory(std::uint32_t lowest, std::uint32_t highest, int global)
{
    return verifyDirectory({fromAddress<std::uint8_t>(kConfigBase), kConfigEnd - kConfigBase},
                           systemPointer(global == 1 ? kSysGlobalTableRoot : kSysTableRoot), lowest, highest);
}

} // namespace korva
