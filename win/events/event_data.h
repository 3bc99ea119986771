#pragma once

#include "win/points/point_table.h"

namespace korva::win {

/// The data of a point's event, in whichever of the two forms its code calls for.
class EventData {
public:
    EventData(win_code code, void* data) : code_(code), data_(data) {}

    [[nodiscard]] void* address() const { return data_; }
    [[nodiscard]] bool isGeneric() const { return typeOf(code_) == Type::generic; }
    [[nodiscard]] win_event_data& plain() const { return *static_cast<win_event_data*>(data_); }
    [[nodiscard]] win_generic_event_data& generic() const { return *static_cast<win_generic_event_data*>(data_); }

    [[nodiscard]] std::uint32_t point() const { return isGeneric() ? generic().point : plain().point; }
    [[nodiscard]] be32& time() const { return isGeneric() ? generic().time : plain().time; }
    /// One point, unless the code is ranged.
    [[nodiscard]] PointRange points() const
    {
        if (!isRanged(code_))
            return {point(), 1};
        return {point(), isGeneric() ? generic().count.value() : plain().count()};
    }

    [[nodiscard]] std::uint32_t status() const
    {
        return isGeneric() ? generic().status.value() : plain().status.value();
    }
    void setStatus(std::uint32_t status) const
    {
        if (isGeneric())
            generic().status = status;
        else
            plain().status = static_cast<std::uint16_t>(status);
    }

private:
    win_code code_;
    void* data_;
};

/// Room for either form, for the events that WIN makes itself.
union AnyEventData {
    win_generic_event_data generic;
    win_event_data plain;

    /// For a ranged code of that type.
    static AnyEventData range(Type type, PointRange points)
    {
        if (type == Type::generic)
            return {.generic = {.point = points.first, .count = points.count}};
        return {.plain = win_event_data::range(points.first, static_cast<std::uint16_t>(points.count))};
    }
};

} // namespace korva::win
