/// The place of a point screen in its table.
#pragma once

#include <cstdint>

namespace korva {

enum class DisplayType : int {
    digitalInputs = 1,
    digitalOutputs = 2,
    counters = 3,
    analogInputs = 4,
    analogOutputs = 5,
    devices = 6,
    cosBuffer = 7,
    soeBuffer = 8,
    logger = 9,
    userLog = 10,
    systemStatus = 11,
    complexObjects = 12,
    genericData = 13,
    memberDigitalInput = 14,
    memberCounter = 15,
    memberAnalogInput = 16,
};

enum class EditorMode : int { detail = 0, force = 1, forceMember = 2 };

struct vr_point_cursor {
    EditorMode mode = EditorMode::detail;
    DisplayType type{};
    std::uint32_t index = 0;
    void* records = nullptr; ///< Null until the type's point table has been looked up.
    std::uint32_t count = 0;
};

/// Makes the point current and returns 1, or 0 when the type's table has no such point.
int vr_find_point_32(vr_point_cursor* cursor, std::uint32_t index);
/// The same for callers that count in 16 bits.
int vr_find_point(vr_point_cursor* cursor, std::uint32_t index);

} // namespace korva
