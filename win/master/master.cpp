/*
 * Brings up a node and then handles the messages to its master one at a time. The global block is
 * either built here or awaited from the builder node; the local block, the event queue, the
 * exchange and two more processes follow. Only then are both blocks published through a system
 * pointer. In service mode the node builds a private global block, starts neither the exchange nor
 * the two processes, and suspends itself after publishing.
 */
#include "win/master/master.h"

#include "foundation/config/partitions.h"
#include "foundation/config/system_pointers.h"
#include "foundation/database/tables.h"
#include "foundation/executive/directory.h"
#include "foundation/executive/partition.h"
#include "win/commands/groups.h"
#include "win/events/priority_events.h"
#include "win/lists.h"
#include "win/master/forwarded_events.h"
#include "win/master/global_block.h"
#include "win/master/packets.h"
#include "win/points/point_table.h"
#include "win/processes.h"

#include <bit>

namespace korva {

const proc_desc WIN{.name = "WIN+",
                    .priority = 240,
                    .supervisorStack = 0x300,
                    .userStack = 0x600,
                    .entry = win::win_master_process,
                    .flags = 7};

namespace win {
namespace {

/// With several partitions, this node builds the global block.
constexpr unsigned kBuilderNode = 1;
constexpr std::uint32_t kBuilderPollTicks = 5;

constexpr int kMasterExchangeDepth = 250;
constexpr int kTimerPriority = 250;
constexpr int kSetTimePriority = 240;

win_local_block& win_init_local(p2vName name, unsigned node)
{
    // The record comes zero-filled, so the handler lists start out empty.
    auto* local = allocate<win_local_block>();
    if (!local)
        panic(name, Fault::noLocalBlock);
    local->name = name;
    local->node = static_cast<std::uint16_t>(node);
    local->master = ownPid();
    local->handlerSemaphore = createLock(name, name);
    return *local;
}

bool globalSemaphoreExists(const win_local_block& local)
{
    // Semaphores are looked up within a node. Whoever saw this process there would take it for the builder.
    const PreemptionOff unseen;
    // Declared after `unseen` and so destroyed before it: the process is back on its own node
    // before preemption is possible again.
    const OnNode guest(local, kBuilderNode);
    Sid semaphore{};
    return sm_ident(nameOf(kBuilderNode, NodeObject::master), &semaphore) == p2vStatus::ok;
}

/// The builder creates the global semaphore last. Until then the table may be half filled, or the last run's.
win_global_block& awaitGlobalBlock(const win_local_block& local)
{
    // Finding the semaphore by name rules out a table that the last run left behind.
    while (!globalSemaphoreExists(local))
        pause_p(kBuilderPollTicks);
    // The semaphore exists a moment before its id is stored in the block, so a second wait looks
    // for the id itself.
    for (;; pause_p(1)) {
        const auto blocks = tableRecords<win_global_block>(kGlobalBlockTable);
        if (!blocks.empty() && blocks.front().semaphore != Sid::none)
            return blocks.front();
    }
}

Node buildNode(unsigned id, bool serviceMode)
{
    // Node 0 and any node in service mode build a block of their own, with scope 0 and a node
    // count of 1. Otherwise, of the nodes 1, 2 and 3, node 1 builds the shared block and the other
    // two wait for it.
    const bool shared = !serviceMode && id != 0;
    win_global_block* built = nullptr;
    if (!shared || id == kBuilderNode)
        built = &win_init_global(nameOf(id, NodeObject::master), shared ? cfg_NodeCount : 1, shared ? GLOBAL_TBL : 0);

    // Comes before the wait, because awaitGlobalBlock needs the local block to visit the builder's
    // node.
    win_local_block& local = win_init_local(nameOf(id, NodeObject::local), id);
    const Node node{built ? *built : awaitGlobalBlock(local), local};
    q926_pedi_init(node);
    local.system = systemRecord(node.global);
    local.serviceMode = serviceMode;
    return node;
}

Xid startServices(Node node)
{
    const unsigned id = node.local.node;
    const p2vName name = nameOf(id, NodeObject::master);
    Xid exchange{};
    if (create_x(name, kExchangeLimited | kExchangeByPriority, kMasterExchangeDepth, &exchange) != p2vStatus::ok)
        panic(name, Fault::noSemaphore);
    // Without partitions the exchange serves as its own address. Otherwise q_ident looks up the
    // address for this node's id, and the node's entry keeps both.
    Xid address = exchange;
    if (id != 0)
        q_ident(name, id, &address);
    node.global.nodes.get()[id] = {address, exchange};

    node.local.timerProcess =
        startProcess(nameOf(id, NodeObject::local), kTimerPriority, stackWord(0x200, 0x400), Q926_tmr_proc, name);
    node.local.setTimeProcess = startProcess(nameOf(id, NodeObject::setTime), kSetTimePriority, stackWord(0x200, 0x800),
                                             Q926_set_time_proc, name);
    return exchange;
}

void serve(Node node, win_message message)
{
    win_packet_data data;
    // The data of a timeout points at a lock group and not into a packet, so it must not go
    // through unpack. Messages with other codes, or whose packet cannot be read, are dropped.
    if (message.code == kControlTimeout)
        endControlTime(node, message.data);
    else if (message.code == kForwardedEvent && unpack(message, data))
        serveForwardedEvent(node, std::bit_cast<ForwardedEvent>(data));
}

} // namespace

void win_master_process(const StartArguments&)
{
    // Cleared first, so that a pointer from an earlier start is not found while the new blocks are
    // being built.
    s_sysptr(kSysWinBlocks, 0);
    const bool serviceMode = (systemState() & kStateServiceMode) != 0;
    const Node node = buildNode(partitionIdWord(), serviceMode);
    const Xid exchange = serviceMode ? Xid::none : startServices(node);

    // Not on the stack: clients go on working if this process is deleted.
    const win_blocks* blocks = makeOnHeap<win_blocks>(&node.global, &node.local).release();
    if (!blocks)
        panic(node.local.name, Fault::noLocalBlock);
    // Published only now, when both blocks are complete and the services have been started. The
    // record is not freed here, since the pointer goes on referring to it.
    s_sysptr(kSysWinBlocks, toAddress(blocks));

    // Not entered in service mode, where there is no exchange. A failing req_x ends the loop, and
    // the process then suspends itself instead of returning.
    for (p2vMsg message; !serviceMode && req_x(exchange, &message, kWait, kNoTimeLimit) == p2vStatus::ok;)
        serve(node, fromMessage<win_message>(message));
    suspendForGood();
}

} // namespace win
} // namespace korva
