/// Lists of nodes in the order of their times, and free lists of such nodes. Any task may call. Each call clears the
/// caller's `flag` byte.
#pragma once

#include "foundation/support/address.h"

#include <cstdint>

namespace korva {

struct tlist_node;
/// The head of a list is like the first field of a node, so that it can stand before the first.
using TimeListLink = Ptr32<tlist_node>;

struct tlist_node {
    TimeListLink next;
    Ptr32<TimeListLink> previous;
    be32 time; ///< May wrap, as long as the times of a list lie within half the range.
};
static_assert(sizeof(tlist_node) == 12);

/// Behind every node whose time is not later.
void TL_insert_tlist(std::uint8_t* flag, TimeListLink* head, tlist_node* node);
/// Returns the node.
tlist_node* TL_remove_tlist(std::uint8_t* flag, tlist_node* node);
/// Null when the list is empty and the caller does not wait.
[[nodiscard]] tlist_node* TL_get_free_tlist(std::uint8_t* flag, TimeListLink* freeHead, bool wait);
void TL_put_free_tlist(std::uint8_t* flag, TimeListLink* freeHead, tlist_node* node);

} // namespace korva
