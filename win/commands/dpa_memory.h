/// An owner on another node gets a copy of a command's data, and one with time outputs a record that WIN made. When
/// the requester reads the answer, it has its own data back.
#pragma once

#include "win/blocks.h"

namespace korva {

struct win_dpa_memory_node {
    sbe16 dca;
    be16 unused;
    Ptr32<void> copy;
    Ptr32<void> own;
    Ptr32<win_dpa_memory_node> next;
};
static_assert(sizeof(win_dpa_memory_node) == 16);

namespace win {

/// Replaces `*data` by a copy, which the handle remembers. -1 without memory, and for a command that is never posted.
int win_dpa_memory_handler(const win_handle& requester, void** data, win_code code, unsigned dca);
/// Rewrites an answer to be about the requester's own data, with the owner's statuses in it, and frees the rest.
void win_free_dpa_memory(win_context& requester, win_message& answer);

/// Frees a copy, if that is what it is, and returns what it was made from.
void* discardCopy(win_context& requester, void* data);
/// Frees what WIN made for a command whose answer nobody will read. The requester is null when it has closed.
void discardAnswer(win_context* requester, const win_message& message);

/// 0 and the size of a type's bit map, or -1 for a type that is frozen without one.
int find_ownership_size(const win_global_block& global, Type type, std::uint32_t* size);

} // namespace win
} // namespace korva
