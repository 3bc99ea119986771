#include "foundation/time/time_list.h"

#include "foundation/support/guards.h"

namespace korva {
namespace {

constexpr int kRetryTicks = 5;

bool isEarlier(const tlist_node& node, const tlist_node& other)
{
    return static_cast<std::int32_t>(node.time - other.time) < 0;
}

} // namespace

void TL_insert_tlist(std::uint8_t* flag, TimeListLink* head, tlist_node* node)
{
    const PreemptionOff exclusive;
    TimeListLink* link = head;
    while (*link && !isEarlier(*node, **link))
        link = &(*link)->next;
    node->previous = link;
    node->next = std::exchange(*link, node);
    if (node->next)
        node->next->previous = &node->next;
    *flag = 0;
}

tlist_node* TL_remove_tlist(std::uint8_t* flag, tlist_node* node)
{
    const PreemptionOff exclusive;
    *node->previous = node->next;
    if (node->next)
        node->next->previous = node->previous;
    *flag = 0;
    return node;
}

tlist_node* TL_get_free_tlist(std::uint8_t* flag, TimeListLink* freeHead, bool wait)
{
    const PreemptionOff exclusive;
    while (wait && !*freeHead)
        os::taskDelay(kRetryTicks);
    *flag = 0;
    return *freeHead ? std::exchange(*freeHead, (*freeHead)->next).get() : nullptr;
}

void TL_put_free_tlist(std::uint8_t* flag, TimeListLink* freeHead, tlist_node* node)
{
    const PreemptionOff exclusive;
    node->next = std::exchange(*freeHead, node);
    *flag = 0;
}

} // namespace korva
