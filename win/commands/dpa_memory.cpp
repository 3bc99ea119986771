/*
 * Gives the owner of a posted command its own copy of the command's data, and undoes this when the
 * answer is read or dropped. win_dpa_memory_handler copies a bit map or an output list and notes
 * the copy with its original in the requester's `copies` list. win_free_dpa_memory finds that note
 * by the copy's address, carries the statuses back and restores the original; discardCopy does the
 * lookup and the freeing on both ways out. More than one task reaches the list, so it is changed
 * with preemption off.
 */
#include "win/commands/dpa_memory.h"

#include "foundation/support/guards.h"
#include "win/commands/output_lists.h"

#include <algorithm>

namespace korva::win {
namespace {

constexpr std::uint32_t kBytesBetweenPauses = 10'000;

template <typename Entry>
void* copyList(Entry* first)
{
    // Counted first, because the copies come from one allocation. That lets copyStatusesBack step
    // through them as an array.
    std::uint32_t count = 0;
    for ([[maybe_unused]] const Entry& entry : Linked(first))
        ++count;

    auto* copies = allocateChain<Entry>(count);
    for (Entry& copy : Linked(copies)) {
        // Copying the entry overwrites `next` with a link into the requester's list, so the
        // chain's own link is saved and put back.
        const Ptr32<Entry> next = copy.next;
        copy = *first;
        copy.next = next;
        first = first->next;
    }
    return copies;
}

void* copyBitMap(const std::uint8_t* map, std::uint32_t size)
{
    auto* copy = allocate<std::uint8_t>(size);
    // For 25,000 bytes this copies 10,000, 10,000 and 5,000, with a pause before the second and
    // the third part. A failed allocation skips the loop and gives null.
    for (std::uint32_t done = 0; copy && done < size; done += kBytesBetweenPauses) {
        if (done > 0)
            pause_p(1);
        std::copy_n(map + done, std::min(size - done, kBytesBetweenPauses), copy + done);
    }
    return copy;
}

void* copyOutput(win_code code, void* data)
{
    if (commandOf(code) == Command::timeOutput)
        return makeOnHeap<win_time_output>(*static_cast<win_time_output*>(data)).release();
    return visitList(typeOf(code), data, [](auto* first) { return copyList(first); });
}

void copyStatusesBack(win_code code, void* copy, void* own)
{
    if (commandOf(code) == Command::timeOutput) {
        auto& record = *static_cast<win_time_output*>(own);
        record.status = static_cast<win_time_output*>(copy)->status;
        record.next = 0;
        return;
    }
    // By position, not by link: the owner may have relinked its copies.
    visitList(typeOf(code), own, [copy]<typename Entry>(Entry* first) {
        const auto* answered = static_cast<const Entry*>(copy);
        for (Entry& entry : Linked(first))
            entry.status = answered++->status;
    });
}

Ptr32<win_dpa_memory_node>& linkToCopy(win_context& requester, const void* copy)
{
    return findLink(requester.copies, [copy](const win_dpa_memory_node& node) { return node.copy == copy; });
}

} // namespace

int find_ownership_size(const win_global_block& global, Type type, std::uint32_t* size)
{
    // `size` stays unwritten for other types, so a caller must test the result before using it.
    if (type != Type::digitalInput && type != Type::counter && type != Type::analogInput)
        return -1;
    *size = bitMapSize(global.totals.of(type));
    return 0;
}

int win_dpa_memory_handler(const win_handle& requester, void** data, win_code code, unsigned dca)
{
    void* copy = nullptr;
    if (commandOf(code) == Command::freeze || commandOf(code) == Command::clear) {
        std::uint32_t size = 0;
        // Without a bit map there is nothing to copy: `*data` stays as it is, and that is a
        // success.
        if (!*data || find_ownership_size(nodeOf(requester).global, typeOf(code), &size) != 0)
            return 0;
        copy = copyBitMap(static_cast<const std::uint8_t*>(*data), size);
    } else if (isOutput(code) && *data) {
        copy = copyOutput(code, *data);
    }

    auto* node = copy ? allocate<win_dpa_memory_node>() : nullptr;
    // A command that nothing was copied for and one that ran out of memory both end here, with
    // `*data` untouched.
    if (!node) {
        korva::free(copy);
        return -1;
    }
    *node = {.dca = static_cast<std::int16_t>(dca), .copy = copy, .own = *data};
    *data = copy;
    const PreemptionOff undisturbed;
    insertAt(requester.context->copies, node);
    return 0;
}

void* discardCopy(win_context& requester, void* data)
{
    // An owner that closes comes here too, from its own task.
    const PreemptionOff undisturbed;
    const HeapPtr<win_dpa_memory_node> node(unlinkAt(linkToCopy(requester, data)));
    // Data that is not in the list was never copied, and goes back unchanged.
    if (!node)
        return data;
    korva::free(node->copy);
    return node->own;
}

void win_free_dpa_memory(win_context& requester, win_message& answer)
{
    const PreemptionOff undisturbed;
    const win_code code = answer.code;
    // The statuses must be fetched before discardCopy frees the copy that holds them.
    if (const win_dpa_memory_node* node = linkToCopy(requester, answer.data); node && isOutput(code))
        copyStatusesBack(code, node->copy, node->own);
    answer.data = discardCopy(requester, answer.data);

    if (isMadeByWin(code)) {
        // The record is freed at the end of this block, after its status and origin have been
        // read.
        const HeapPtr<win_time_output> record(static_cast<win_time_output*>(answer.data.get()));
        record->origin->status = record->status;
        record->origin->next = nullptr;
        answer.code = with(plain(code), requestedCommand(code));
        answer.data = record->origin.get();
    }
}

void discardAnswer(win_context* requester, const win_message& message)
{
    void* own = requester ? discardCopy(*requester, message.data) : message.data.get();
    if (isMadeByWin(message.code))
        korva::free(own);
}

} // namespace korva::win
