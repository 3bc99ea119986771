/// WIN's state: one global block for the controller, and a local block for each node, as WIN calls a partition.
///
/// The order of locks: a node's handler semaphore before the global one, never the reverse. So no event is sent while
/// the global semaphore is held.
#pragma once

#include "win/win.h"

#include <array>
#include <cstdint>
#include <span>

namespace korva {

struct win_handler_node {
    BigEndian<Xid> client; ///< The reply address of the handle that registered.
    Ptr32<win_callback> callback;
    be32 userWord;
    be32 unused;
    be32 node; ///< In which the callback is to run.
    Ptr32<win_handler_node> next;
};
static_assert(sizeof(win_handler_node) == 24);
using win_freeze_handler = win_handler_node;

struct win_event_class_node {
    BigEndian<win_code> eventClass; ///< A code with nothing but its event.
    be16 unused;
    Ptr32<win_handler_node> handlers;
    Ptr32<win_event_class_node> next;
};
static_assert(sizeof(win_event_class_node) == 12);

/// The registrations for one data type.
struct win_handler_lists {
    Ptr32<win_event_class_node> stampedClasses;
    Ptr32<win_event_class_node> classes;
    Ptr32<win_handler_node> allEvents;
};

struct win_priority_node {
    Ptr32<win_callback> callback;
    be32 userWord;
    BigEndian<Xid> client;
    be16 priority;
    be16 unused;
    be32 first;
    be32 last;
    Ptr32<std::uint8_t> points; ///< Counted from `first`; null when it wants them all.
    Ptr32<win_priority_node> next;
};
static_assert(sizeof(win_priority_node) == 32);

struct win_wev_node {
    BigEndian<win_code> code;
    win_event_data data;
    Ptr32<win_wev_node> next;
};
static_assert(sizeof(win_wev_node) == 20);

struct win_dataup_waiter {
    BigEndian<Pid> globalProcess;
    BigEndian<Pid> process;
    be32 node;
    Ptr32<win_dataup_waiter> next;
};
static_assert(sizeof(win_dataup_waiter) == 16);

struct win_dca_slot {
    BigEndian<Xid> exchange; ///< `none` while the owner has no handle open.
    BigEndian<Xid> replyAddress;
    be16 node;
    be16 announcedTypes; ///< See `win::announcedBit`.
    std::array<std::uint8_t, 16> unused;
};
static_assert(sizeof(win_dca_slot) == 28);

/// Where a node's master process listens.
struct win_node_entry {
    BigEndian<Xid> address;
    BigEndian<Xid> exchange;
};

struct win_lock_group {
    be16 number;
    be16 unused1;
    be32 point; ///< Of the output in progress.
    be16 busy;
    std::array<std::uint8_t, 6> unused2;
    be32 owner;
    BigEndian<Sid> semaphore;
    BigEndian<Xid> master; ///< Hears of the end of the control time.
};
static_assert(sizeof(win_lock_group) == 28);

struct win_sub_group {
    be16 number;
    be16 unused1;
    be32 point; ///< Of the output in progress.
    be32 controlPoint;
    be16 busy;
    be16 unused2;
    p2vName controllerName;
    be16 controllerNode;
    be16 unused3;
    be32 controllerTask; ///< 0 while the sub-group is free.
    BigEndian<Sid> semaphore;
};
static_assert(sizeof(win_sub_group) == 32);

/// A bit for each event for which a node has registered, the lowest event in the top bit. For others to read.
using win_subscriptions = std::array<std::uint8_t, 8>;

/// The record of `win::kGlobalBlockTable`.
struct win_global_block {
    Ptr32<win_dataup_waiter> readyWaiters;
    Ptr32<win_dataup_waiter> definitionWaiters;
    Ptr32<win_dataup_waiter> firstOpenWaiters;
    Ptr32<const win_dca_record> dcaRecords;
    Ptr32<const win_cfg_record> configuration;
    Ptr32<const win_co_record> complexRecords;
    Ptr32<const win_group_record> lockGroupRecords;
    Ptr32<const win_group_record> subGroupRecords;
    Ptr32<const win_tmdo_record> timeOutputRecords;
    Ptr32<win_node_entry> nodes;
    Ptr32<win_dca_slot> slots;
    Ptr32<win_lock_group> lockGroups; ///< By their numbers, from the unused 0 on; so are the sub-groups.
    Ptr32<win_sub_group> subGroups;
    Ptr32<std::uint8_t> lockGroupMap; ///< The group of each digital output that an owner has, or 0.
    Ptr32<std::uint8_t> subGroupMap;
    std::array<Ptr32<std::uint8_t>, 9> tables;
    BigEndian<Sid> semaphore; ///< Guards the counts and lists of the start-up barrier, and the system record.
    BigEndian<Sid> userSemaphore;
    sbe16 dcaCount;
    be16 unused1;
    be32 missingDefinitions;
    Ptr32<be32> missingDefinitionsOfDca;
    sbe16 earlyOpens; ///< The handles that were opened on standby.
    sbe16 lockGroupCount;
    sbe16 subGroupCount;
    be16 userWord;
    sbe16 expectedDpas;
    be16 unused2;
    win_point_counts totals;                                        ///< The digital outputs include the control points.
    std::array<std::array<win_subscriptions, 15>, 8> subscriptions; ///< By node and data type.

    [[nodiscard]] std::span<const win_dca_record> dcas() const { return {dcaRecords.get(), std::size_t(dcaCount)}; }
    [[nodiscard]] win_dca_slot& slot(unsigned dca) const { return slots.get()[dca]; }
};
static_assert(sizeof(win_global_block) == 1120);

struct win_local_block {
    /// The types up to the analog outputs have priority handlers.
    static constexpr unsigned kPriorityTypes = 6;

    std::array<win_handler_lists, win::kTypeCount> handlers;
    Ptr32<win_freeze_handler> freezeHandlers;
    p2vName name;
    BigEndian<Sid> handlerSemaphore; ///< Guards the lists above, and is held while their callbacks run.
    BigEndian<Pid> master;
    BigEndian<Pid> timerProcess;
    BigEndian<Pid> setTimeProcess;
    be16 node; ///< 0 with a single partition, otherwise the partition number plus one.
    be16 serviceMode;
    be16 clientNameCounter;
    win_system_record system; ///< Counts in service mode.
    be32 unused1;

    std::array<Ptr32<win_priority_node>, kPriorityTypes> priorityHandlers;
    std::array<Ptr32<std::uint8_t>, kPriorityTypes> priorityPoints; ///< Those that some handler may want.
    BigEndian<Sid> prioritySemaphore;

    be16 wevReady;
    be16 unused2;
    BigEndian<Xid> wevExchange; ///< Posters wait here for a free node.
    BigEndian<Pid> wevProcess;
    be16 wevNodeCount;
    be16 unused3;
    Ptr32<win_wev_node> wevFree;
    Ptr32<win_wev_node> wevHead;
    Ptr32<win_wev_node> wevTail;
};
static_assert(sizeof(win_local_block) == 252);

/// What a partition's system pointer `kSysWinBlocks` points at, once WIN runs there.
struct win_blocks {
    Ptr32<win_global_block> global;
    Ptr32<win_local_block> local;
};

namespace win {

inline constexpr char kGlobalBlockTable[] = "Q926PARG";

/// WIN as one node sees it.
struct Node {
    win_global_block& global;
    win_local_block& local;
};

/// The handle must be open.
inline Node nodeOf(const win_handle& handle)
{
    return {*handle.context->global, *handle.context->local};
}

/// Waits until WIN runs in the caller's partition, looking every so many ticks.
Node awaitNode(std::uint32_t ticks);

constexpr std::uint16_t announcedBit(Type type)
{
    return 1U << (number(type) - 1);
}

} // namespace win
} // namespace korva
