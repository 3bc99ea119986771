#pragma once

#include "foundation/database/tid.h"

#include <cstdint>
#include <string_view>

namespace korva::menus {

inline constexpr char kDigitalInputDescriptions[] = "DCTYPE00";

/// A configuration table with one text for each point of a type. The table may be short, or missing.
class Descriptions {
public:
    explicit Descriptions(const char* table);

    /// At most `most` characters, or a text that says there is none.
    [[nodiscard]] std::string_view of(std::uint32_t point, std::size_t most) const;

private:
    TID* table_ = nullptr;
    std::int32_t count_ = 0;
};

} // namespace korva::menus
