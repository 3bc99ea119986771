#include "foundation/executive/directory.h"

#include "foundation/config/partitions.h"
#include "foundation/executive/events.h"
#include "foundation/executive/partition.h"
#include "foundation/executive/records.h"
#include "foundation/system/requests.h"

namespace korva {

using namespace executive;

namespace {

using Table = std::span<call_out_entry>;

kerndir* directory()
{
    return global_nvhead_valid ? global_kerndir_ptr : nullptr;
}

Table processTable()
{
    return directory() ? Table(directory()->processes) : Table();
}

Table exchangeTable()
{
    return directory() ? Table(directory()->exchanges) : Table();
}

bool partitioned()
{
    return partitionIdWord() != 0;
}

template <typename Matches>
call_out_entry* findUsed(Table table, Matches matches)
{
    for (call_out_entry& entry : table) {
        if (entry.node == call_out_entry::kEndOfTable)
            break;
        if (entry.node != call_out_entry::kFree && matches(entry))
            return &entry;
    }
    return nullptr;
}

bool enter(Table table, const Named& record, p2vName failureWhenFull)
{
    if (table.empty() || !partitioned())
        return true;
    const auto vacant = std::ranges::find_if(table, [](const call_out_entry& entry) {
        return entry.node == call_out_entry::kEndOfTable || entry.node == call_out_entry::kFree;
    });
    if (vacant == table.end()) {
        // In service mode the request returns, and a record that no other partition could find must not stay.
        system_fail(failureWhenFull, 0);
        return false;
    }
    *vacant = {partitionIdWord(), record.text, toAddress(&record)};
    return true;
}

/// Whichever partition the caller is in: the entry points into the record, which is about to be freed.
void remove(Table table, const Named& record)
{
    if (call_out_entry* entry = findUsed(table, [&](const call_out_entry& e) { return e.id == toAddress(&record); }))
        *entry = {call_out_entry::kFree, nullptr, 0};
}

/// The id in the entry that a handle names; 0 when it names none.
std::uint32_t idBehind(Table table, std::uint32_t handle)
{
    const std::uint32_t offset = handle - toAddress(table.data());
    const bool isEntry = offset < table.size_bytes() && offset % sizeof(call_out_entry) == 0;
    return isEntry ? table[offset / sizeof(call_out_entry)].id.value() : 0;
}

bool hasText(const call_out_entry& entry, const char* text)
{
    return text && std::string_view(entry.text.get()) == text;
}

} // namespace

bool executive::enterInDirectory(const p2vProc& process)
{
    return enter(processTable(), process, "GPID");
}

bool executive::enterInDirectory(const p2vXch& exchange)
{
    return enter(exchangeTable(), exchange, "GXID");
}

void executive::removeFromDirectory(const p2vProc& process)
{
    remove(global_kerndir_ptr ? Table(global_kerndir_ptr->processes) : Table(), process);
}

void executive::removeFromDirectory(const p2vXch& exchange)
{
    remove(global_kerndir_ptr ? Table(global_kerndir_ptr->exchanges) : Table(), exchange);
}

p2vStatus q_ident(p2vName name, std::uint32_t node, Xid* handle)
{
    if (!partitioned())
        return attach_x(name, handle);
    const PreemptionOff stable;
    const char* text = getMsgGXName_p(name, static_cast<int>(node - 1));
    const call_out_entry* entry = findUsed(exchangeTable(), [=](const call_out_entry& e) { return hasText(e, text); });
    *handle = Xid{toAddress(entry)};
    return entry ? p2vStatus::ok : p2vStatus::failed;
}

p2vStatus q_send(Xid handle, const p2vMsg& message)
{
    return send_x(partitioned() ? Xid{idBehind(exchangeTable(), number(handle))} : handle, message);
}

p2vStatus t_ident(p2vName name, std::uint32_t node, Pid* handle)
{
    if (std::uint32_t status = 0; !partitioned())
        return ident_p(name, handle, &status);
    const PreemptionOff stable;
    const char* text = getTaskName_p(name);
    const Pid caller = ownPid();
    const std::uint32_t callerNode = partitionIdWord();
    const call_out_entry* entry = findUsed(processTable(), [&](const call_out_entry& e) {
        return name.empty() ? e.id == number(caller) && e.node == callerNode : hasText(e, text) && e.node == node;
    });
    if (!entry)
        return p2vStatus::failed;
    *handle = Pid{toAddress(entry)};
    return p2vStatus::ok;
}

p2vStatus ev_send(Pid handle, std::uint32_t bits)
{
    return signal_v(partitioned() ? Pid{idBehind(processTable(), number(handle))} : handle, bits);
}

kerndir* createKernelDirectory(std::uint32_t localState)
{
    auto* block = static_cast<kerndir*>(korva::malloc(kerndir::kBlockSize));
    if (!block)
        return nullptr;
    block->firstAnchor = &block->first;
    block->secondAnchor = &block->second;
    block->lockAnchor = &block->lock;
    block->processAnchor = block->processes.data();
    block->exchangeAnchor = block->exchanges.data();
    block->freeArea = block + 1;
    block->stateAnchor = &block->state;
    block->anchorCrc = crc32(block, offsetof(kerndir, anchorCrc));
    block->state = localState;
    block->allOnes = ~0U;
    block->processes.fill({call_out_entry::kEndOfTable});
    block->exchanges.fill({call_out_entry::kEndOfTable});
    return block;
}

} // namespace korva
