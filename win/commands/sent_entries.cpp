/*
 * Copies the output entries of a command, each beside the address of its original, and later puts
 * the originals' links back from those copies. A `SentEntries` is filled by `recordEntries`, read
 * through `entriesOf` and emptied by `freeEntries`. The block is untyped, so `relinkEntries` needs
 * the same command code that it was recorded with, and has to come before `freeEntries`, while the
 * originals still exist.
 */
#include "win/commands/sent_entries.h"

#include "win/commands/output_lists.h"

#include <utility>

namespace korva::win {
namespace {

/// A copy, and the entry that it was made of. The copy comes first, so that a block of these is a list of entries.
template <typename Entry>
struct Sent {
    Entry copy;
    Ptr32<Entry> original;
};

template <typename Entry>
bool record(Entry* first, SentEntries& into)
{
    std::uint32_t count = 0;
    for ([[maybe_unused]] const Entry& entry : Linked(first))
        ++count;
    auto* sent = allocate<Sent<Entry>>(count);
    if (!sent)
        return false;
    std::uint32_t i = 0;
    for (Entry& entry : Linked(first)) {
        sent[i] = {entry, &entry};
        // The copied link still leads to the requester's next entry, so it is turned into the
        // block. With three entries, copy 0 leads to copy 1, copy 1 to copy 2, and copy 2 to null.
        sent[i].copy.next = i + 1 < count ? &sent[i + 1].copy : nullptr;
        ++i;
    }
    into = {&sent[0].copy, count};
    return true;
}

/// A time output is a single record, whose link is no pointer.
bool record(win_time_output* output, SentEntries& into)
{
    auto* sent = allocate<Sent<win_time_output>>();
    if (!sent)
        return false;
    *sent = {*output, output};
    into = {&sent->copy, 1};
    return true;
}

template <typename Entry>
void relink(const SentEntries& sent)
{
    const auto* entries = reinterpret_cast<const Sent<Entry>*>(sent.copies.get());
    for (std::uint32_t i = 0; i < sent.count; ++i)
        entries[i].original->next = i + 1 < sent.count ? entries[i + 1].original : nullptr;
}

} // namespace

bool recordEntries(win_code code, void* data, SentEntries& into)
{
    into = {};
    if (!isOutput(code) || !data)
        return true;
    if (commandOf(code) == Command::timeOutput)
        return record(static_cast<win_time_output*>(data), into);
    return visitList(typeOf(code), data, [&](auto* first) { return record(first, into); });
}

void* entriesOf(const SentEntries& sent, void* data)
{
    return sent.copies ? sent.copies.get() : data;
}

void relinkEntries(win_code code, const SentEntries& sent)
{
    if (!sent.copies)
        return;
    if (commandOf(code) == Command::timeOutput) {
        const auto& output = *reinterpret_cast<const Sent<win_time_output>*>(sent.copies.get());
        output.original->next = 0;
        output.original->origin = output.copy.origin;
        return;
    }
    // Null will do for the data: `visitList` only picks the entry type here, and `relink` finds
    // the originals through the block.
    visitList(typeOf(code), nullptr, [&]<typename Entry>(Entry*) { relink<Entry>(sent); });
}

void freeEntries(SentEntries& sent)
{
    korva::free(std::exchange(sent.copies, nullptr));
    sent.count = 0;
}

} // namespace korva::win
