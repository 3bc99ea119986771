/// Singly linked lists of records with a `Ptr32` member `next`.
#pragma once

#include "foundation/memory/heap.h"
#include "foundation/support/address.h"

#include <cstdint>

namespace korva::win {

/// For range-based loops. The link of an item is read before the body gets the item, which it may thus give away.
template <typename Item>
class Linked {
public:
    explicit Linked(Item* head) : item_(head), next_(head ? head->next.get() : nullptr) {}
    explicit Linked(Ptr32<Item> head) : Linked(head.get()) {}

    [[nodiscard]] Linked begin() const { return *this; }
    [[nodiscard]] std::nullptr_t end() const { return nullptr; }
    bool operator==(std::nullptr_t) const { return item_ == nullptr; }
    Item& operator*() const { return *item_; }
    void operator++() { *this = Linked(next_); }

private:
    Item* item_;
    Item* next_;
};

/// The link to the first item that matches, or else the null link at the end.
template <typename Item, typename Predicate>
Ptr32<Item>& findLink(Ptr32<Item>& head, Predicate matches)
{
    Ptr32<Item>* link = &head;
    while (*link && !matches(*link->get()))
        link = &link->get()->next;
    return *link;
}

template <typename Item>
Ptr32<Item>& lastLink(Ptr32<Item>& head)
{
    return findLink(head, [](const Item&) { return false; });
}

template <typename Item>
void insertAt(Ptr32<Item>& link, Item* item)
{
    item->next = link;
    link = item;
}

/// Takes the item behind the link out of its list. Null at the end of the list.
template <typename Item>
Item* unlinkAt(Ptr32<Item>& link)
{
    Item* item = link;
    if (item) {
        link = item->next;
        item->next = nullptr;
    }
    return item;
}

/// Does nothing when the item is not in the list.
template <typename Item>
void win_remove_node(Ptr32<Item>& head, const Item* item)
{
    unlinkAt(findLink(head, [item](const Item& other) { return &other == item; }));
}

/// Unlinks and frees the items that match.
template <typename Item, typename Predicate>
void freeIf(Ptr32<Item>& head, Predicate matches)
{
    for (Ptr32<Item>* link = &head; *(link = &findLink(*link, matches));)
        korva::free(unlinkAt(*link));
}

/// Zero-filled records, or null. All partitions share one heap, so this also serves where several must reach them.
template <typename Record>
[[nodiscard]] Record* allocate(std::uint32_t count = 1)
{
    if (count > UINT32_MAX / sizeof(Record))
        return nullptr;
    return static_cast<Record*>(korva::malloc((count > 0 ? count : 1) * sizeof(Record)));
}

/// A block of new items, linked in the order of their addresses and followed by `rest`; or null.
template <typename Item>
[[nodiscard]] Item* allocateChain(std::uint32_t count, Item* rest = nullptr)
{
    Item* items = allocate<Item>(count);
    for (std::uint32_t i = 0; items && i < count; ++i)
        items[i].next = i + 1 < count ? &items[i + 1] : rest;
    return items;
}

} // namespace korva::win
