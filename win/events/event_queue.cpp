#include "win/events/event_queue.h"

#include "foundation/executive/events.h"
#include "win/events/distribution.h"
#include "win/events/point_operations.h"
#include "win/lists.h"
#include "win/processes.h"

namespace korva::win {
namespace {

constexpr int kWevPriority = 151;
constexpr std::uint32_t kQueuedEvent = 0x1;

constexpr unsigned kFirstNodes = 3000;
constexpr unsigned kMostNodes = 5000;
constexpr unsigned kMoreNodes = 100;
/// Posters that found the queue full are woken once so many nodes are free again, and look for themselves after so
/// many ticks.
constexpr unsigned kNodesForWaiters = 50;
constexpr std::uint32_t kRetryTicks = 50;

void deliver(Node node, win_code code, win_event_data& event)
{
    if (eventOf(code) != Event::pointOperation) {
        win_invoke_event_handler(node, code, &event);
        return;
    }
    auto* block = fromAddress<win_poe_block>(event.value);
    win_invoke_event_handler(node, code, block);
    win_free_cloned_poe(code, block);
}

/// `owed` counts down the nodes that waiting posters are still to be given.
void recycleHead(win_local_block& local, unsigned& owed)
{
    const PreemptionOff undisturbed;
    if (!local.wevFree && owed == 0)
        owed = kNodesForWaiters;
    insertAt(local.wevFree, unlinkAt(local.wevHead));
    if (owed > 0 && --owed == 0)
        liber_x(local.wevExchange, {}, 0, nullptr, nullptr);
}

void q926_wev_proc(const StartArguments& blocks)
{
    const Node node{*fromAddress<win_global_block>(blocks[0]), *fromAddress<win_local_block>(blocks[1])};
    for (unsigned owed = 0;;) {
        wait_v(kQueuedEvent, kAnyEvent, kNoTimeLimit, nullptr);
        while (win_wev_node* queued = node.local.wevHead) {
            deliver(node, queued->code, queued->data);
            recycleHead(node.local, owed);
        }
    }
}

} // namespace

void startEventQueue(Node node, p2vName reporter)
{
    win_local_block& local = node.local;
    const auto instance = static_cast<std::uint8_t>(local.node);

    Xid exchange{};
    if (create_x(nameOf('P', instance), kExchangeLimited | kExchangeByPriority, 1, &exchange) != p2vStatus::ok)
        panic(reporter, Fault::noSemaphore);
    local.wevExchange = exchange;

    local.wevFree = allocateChain<win_wev_node>(kFirstNodes);
    if (!local.wevFree)
        panic(reporter, lackOfMemory(local));
    local.wevNodeCount = kFirstNodes;

    const StartBlock blocks = startBlock(toAddress(&node.global), toAddress(&local));
    local.wevProcess =
        startProcess(nameOf('W', instance), kWevPriority, stackWord(0x200, 0x600), q926_wev_proc, reporter, &blocks);
    local.wevReady = 1;
}

void win_sendto_wev(win_local_block& local, win_code code, const win_event_data& event)
{
    const PreemptionOff undisturbed;
    for (p2vMsg wakeUp; !local.wevFree;)
        req_x(local.wevExchange, &wakeUp, kWait, kRetryTicks);

    win_wev_node* queued = unlinkAt(local.wevFree);
    queued->code = code;
    queued->data = event;
    const bool wasEmpty = !local.wevHead;
    (wasEmpty ? local.wevHead : local.wevTail->next) = queued;
    local.wevTail = queued;
    if (wasEmpty)
        signal_v(local.wevProcess, kQueuedEvent);

    if (local.wevFree || local.wevNodeCount >= kMostNodes)
        return;
    if (auto* more = allocateChain<win_wev_node>(kMoreNodes)) {
        lastLink(local.wevFree) = more;
        local.wevNodeCount += kMoreNodes;
    }
}

} // namespace korva::win
