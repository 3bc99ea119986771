/// The search trees of table identifiers: one for each partition, and a global one when there are several.
///
/// Links may come from a file, so nothing here follows one that leaves configuration memory or runs in a circle.
#pragma once

#include "foundation/database/tid.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace korva {

/// The name of a tree's root, which sorts into the middle.
extern const char root_name[9];
/// An element count, then that many pairs of offset and size.
extern const std::int32_t map_record_fmt[11];

// Area codes. With several partitions, 1 to 5 name them.
constexpr int kOwnArea = 0;
constexpr int kGlobalArea = -1;
constexpr int kGlobalHeaderArea = -2;
constexpr int kHeapArea = -3;

struct AreaAnchors {
    std::uint32_t base;
    std::uint32_t free;
    std::uint32_t root;
};

/// `DB_BAD_AREA`, with zeros, for a code that does not suit the configuration or an area that lacks an anchor.
db_status anchor_info(AreaAnchors* anchors, int area);
/// 0 and the root of the global tree (`kGlobalArea`) or else of the caller's; 1 and null when it is missing or damaged.
int root_check(TID** root, int area);
/// The identifier at an address that an anchor or a link holds; null for 0, and outside configuration memory.
TID* tidAt(std::uint32_t address);
/// The same for a root, which is of use only while its checksum holds.
TID* soundRoot(std::uint32_t anchor);
/// The roots of all trees that have one, the global tree first.
std::vector<TID*> treeRoots();

/// Copies a table name in upper case: up to its NUL, but 8 bytes at most.
void cpy_name(char* destination, const char* source);
/// 1 for a table that is always looked up in partition 0, else 0.
int searchSpecialCase(const char* name);
/// Searches from `*cursor` down. 0 leaves the table there; any other result the node below which the name belongs
/// (negative: on its lesser side), or null when the way there is damaged.
int table_search(const char* name, TID** cursor);

/// What the lookups answer for a table that they found.
db_status foundStatus(const TID& tid);

enum class TreeOrder {
    byName,
    /// A node, then its lesser and its greater subtree. Its links are read after the visit, which may change them.
    parentFirst,
};

/// Visits every table below `root` (null: none) once. A wild link, or one to a table already reached, is passed over
/// and makes the result false.
bool walkTree(TID* root, TreeOrder order, const std::function<void(TID&)>& visit);
/// The same for a tree that is not yet in its place. `locate` gives the identifier that a link leads to, or null.
bool walkLinks(std::uint32_t root, const std::function<const TID*(std::uint32_t)>& locate, TreeOrder order,
               const std::function<void(const TID&)>& visit);

} // namespace korva
