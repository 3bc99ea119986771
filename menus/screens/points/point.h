#pragma once

#include <cstdint>

namespace korva::menus {

/// One point, in its place in WIN's table.
struct Point {
    std::uint32_t index;
    const void* record;
    std::uint32_t status;

    template <typename Record>
    [[nodiscard]] const Record& as() const
    {
        return *static_cast<const Record*>(record);
    }
    [[nodiscard]] bool has(std::uint32_t flag) const { return (status & flag) != 0; }
};

} // namespace korva::menus
