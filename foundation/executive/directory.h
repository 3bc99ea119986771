/// Reaching the processes and exchanges of other partitions, through the kernel directory.
///
/// With several partitions these calls hand out the addresses of directory entries, with one the plain ids. Either way
/// such a handle is good for these calls only. A `node` is a partition number plus one.
#pragma once

#include "foundation/executive/exchange.h"
#include "foundation/support/address.h"

#include <array>
#include <cstdint>

namespace korva {

p2vStatus q_ident(p2vName name, std::uint32_t node, Xid* handle);
p2vStatus q_send(Xid handle, const p2vMsg& message);
/// An empty name (`{}`) stands for the caller. Names are resolved within the caller's own partition.
p2vStatus t_ident(p2vName name, std::uint32_t node, Pid* handle);
p2vStatus ev_send(Pid handle, std::uint32_t bits);

struct call_out_entry {
    static constexpr std::uint32_t kEndOfTable = 0xFFFFFFFF;
    static constexpr std::uint32_t kFree = 0xFFFFFFFE;

    be32 node; ///< The creator's partition id word, or one of the marks.
    Ptr32<const char> text;
    be32 id;
};
static_assert(sizeof(call_out_entry) == 12);

/// The start of the kernel directory's block.
struct kerndir {
    static constexpr std::uint32_t kBlockSize = 0x80000;

    Ptr32<void> firstAnchor;
    Ptr32<void> secondAnchor;
    Ptr32<be32> lockAnchor;
    Ptr32<call_out_entry> processAnchor;
    Ptr32<call_out_entry> exchangeAnchor;
    Ptr32<void> freeArea;
    Ptr32<be32> stateAnchor;
    be32 anchorCrc; ///< Of everything above.
    be32 state;
    be32 first;
    be32 allOnes;
    be32 second;
    be32 lock;
    std::array<call_out_entry, 1024> processes;
    std::array<call_out_entry, 2048> exchanges;
};
static_assert(sizeof(kerndir) == 36916);

/// A new, empty directory in a segment of its own, or null.
[[nodiscard]] kerndir* createKernelDirectory(std::uint32_t localState);

} // namespace korva
