/// What an owner was handed. The owner may write into the entries of a command, and not only into their statuses, so
/// WIN keeps its own copy of them from the posting to the answer: the groups that a command took are freed, its
/// control time measured and its operations reported from that copy, and the requester's list is linked again as it
/// was sent, whatever the owner left in it.
#pragma once

#include "win/blocks.h"

namespace korva::win {

struct SentEntries {
    Ptr32<void> copies; ///< A list of the command's kind, linked in WIN's own memory; null for other commands.
    std::uint32_t count;
};

/// False without memory. Records nothing for a command that carries no entries.
[[nodiscard]] bool recordEntries(win_code code, void* data, SentEntries& into);
/// The copies when there are any, else the data as it is.
void* entriesOf(const SentEntries& sent, void* data);
/// Gives the handed entries back the links (and a time output its origin) that they were sent with.
void relinkEntries(win_code code, const SentEntries& sent);
void freeEntries(SentEntries& sent);

} // namespace korva::win
