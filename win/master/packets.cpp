/*
 * Carries queue messages between nodes: the sender puts the message and its data into one packet,
 * and the receiver copies the data out and returns the packet.
 */
#include "win/master/packets.h"

#include "foundation/executive/partition.h"
#include "foundation/system/link_stubs.h"
#include "os/memory.h"
#include "win/master/master.h"

#include <algorithm>
#include <cstddef>

namespace korva {

bool win::unpack(win_message& message, win_packet_data& data)
{
    const std::uint8_t* carried = os::readableMemory(message.data.address(), data.size());
    if (!carried)
        return false;
    std::copy_n(carried, data.size(), data.begin());
    // The message points at the packet's data field, so the offset leads back to its start. The
    // copy comes first, as the packet may be reused once returned.
    ki_retpkb(fromAddress<void>(message.data.address() - offsetof(win_node_packet, data)));
    message.data = data.data();
    return true;
}

int q_win_send(const win_node_address* destination, win_message* message)
{
    const std::uint32_t ownNode = partitionIdWord();
    // 1 means that nothing was sent and the message is unchanged.
    if (ownNode == 0 || destination->node == ownNode)
        return 1;
    auto* packet = static_cast<win_node_packet*>(ki_getpkb());
    if (!packet)
        return 1;

    packet->kind = win_node_packet::kQueueMessage;
    packet->queue = destination->queue;
    packet->data = *static_cast<const win_packet_data*>(message->data.get());
    // Set before the message is copied into the packet, so that the receiver's copy points at the
    // data there.
    message->data = packet->data.data();
    packet->message = *message;
    ki_send(sizeof *packet, destination->node, packet);
    return 0;
}

p2vStatus q_win_receive(Xid exchange, win_message* message, std::uint32_t flags, std::uint32_t timeout,
                        win_packet_data* data)
{
    p2vMsg received;
    if (const p2vStatus status = req_x(exchange, &received, flags, timeout); status != p2vStatus::ok)
        return status;
    *message = fromMessage<win_message>(received);
    // A timeout carries no packet. For other messages, `data` must live as long as the message,
    // which now points into it.
    return message->code == win::kControlTimeout || win::unpack(*message, *data) ? p2vStatus::ok : p2vStatus::failed;
}

} // namespace korva
