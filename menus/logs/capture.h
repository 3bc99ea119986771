/// Records the changes of digital inputs: with their time in the SOE ring, without it in the COS ring.
#pragma once

#include "menus/logs/buffers.h"
#include "menus/logs/rings.h"
#include "win/win.h"

#include <cstdint>

namespace korva::menus {

constexpr win_code kCosEvent = win::code(win::Event::dataChange, win::Type::digitalInput);
constexpr win_code kSoeEvent = win::stamped(kCosEvent);
constexpr win_code kMarkerEvent = win::ranged(win::code(win::Event::soeMarker, win::Type::digitalInput));

/// The WIN callback. Its user word is the address of the ring.
void q935_soe(std::uint32_t ring, win_code code, void* data);

/// Has WIN deliver an event. A refusal suspends the caller, except in service mode, in which WIN delivers none.
void listen(win_handle* handle, win_code event, win_callback* callback, void* target);

/// Creates or attaches to a ring; its creator has it filled.
template <typename RingType>
RingType* vr_do_cos_soe(win_handle* handle, const BufferSpec& layout, win_code event)
{
    auto* ring = allocateRing<RingType>(layout);
    if (!layout.attachOnly && ring->capacity() > 0)
        listen(handle, event, q935_soe, ring);
    return ring;
}

} // namespace korva::menus
