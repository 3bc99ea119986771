/// The menus' ring buffers. Each is a database table: a header, and the entries behind it.
#pragma once

#include "foundation/time/calendar.h"
#include "monitor/security/user_events.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace korva {

struct vr_ring_header {
    sbe16 capacity;
    sbe16 used;
    sbe16 oldest;
    sbe16 stopWhenFull; ///< Otherwise a new entry takes the place of the oldest.

    [[nodiscard]] bool consistent() const
    {
        return used >= 0 && used <= capacity && oldest >= 0 && (oldest < capacity || oldest == 0);
    }
};
static_assert(sizeof(vr_ring_header) == 8);

/// Laid over a table's data, whose header `allocate_buffer` has checked. Whoever changes a ring holds its lock: the
/// logger's token for the logger, `PreemptionOff` for the others.
template <typename EntryType, std::size_t kEntryStart>
struct Ring {
    using Entry = EntryType;

    vr_ring_header header;
    std::array<std::uint8_t, kEntryStart - sizeof(vr_ring_header)> reserved;

    [[nodiscard]] int size() const { return header.used; }
    [[nodiscard]] int capacity() const { return header.capacity; }

    /// 0 is the oldest entry. The capacity must not be 0.
    Entry& operator[](int index) { return reinterpret_cast<Entry*>(this + 1)[(header.oldest + index) % capacity()]; }

    /// The stored entry, or null when the ring does not take it.
    Entry* append(const Entry& entry)
    {
        if (capacity() == 0 || (size() == capacity() && header.stopWhenFull != 0))
            return nullptr;
        if (size() == capacity())
            dropOldest(1);
        Entry& stored = (*this)[size()] = entry;
        ++header.used;
        return &stored;
    }

    /// At least one, and at most `size()`.
    void dropOldest(int count)
    {
        header.used = static_cast<std::int16_t>(size() - count);
        header.oldest = static_cast<std::int16_t>((header.oldest + count) % capacity());
    }

    void clear() { header.used = header.oldest = 0; }
};

struct vr_logger_entry {
    char text[74];
};

struct vr_soe_entry {
    /// As the state: the entry marks a place in the sequence, and is no change.
    static constexpr std::int16_t kMarker = -1;

    be32 point;
    Date date;
    Time time;
    be16 milliseconds;
    sbe16 state;
};
static_assert(sizeof(vr_soe_entry) == 16);

struct vr_cos_entry {
    be32 point;
    sbe16 state;
    be16 reserved;
};
static_assert(sizeof(vr_cos_entry) == 8);

struct vr_login_entry {
    sbe16 loggedOut;
    Date loginDate;
    Time loginTime;
    Date logoutDate;
    Time logoutTime;
    char userName[23];
    char padding;
    char portName[6];
};
static_assert(sizeof(vr_login_entry) == 48);

using LoggerRing = Ring<vr_logger_entry, 10>;
using SoeRing = Ring<vr_soe_entry, 12>;
using CosRing = Ring<vr_cos_entry, 12>;
using LoginRing = Ring<vr_login_entry, 10>;
using UserEventRing = Ring<UserEventRecord, 12>;

} // namespace korva
