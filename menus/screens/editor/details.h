/// The values that the editor shows of one point.
#pragma once

#include "menus/screens/engine/shadow.h"
#include "menus/screens/points/point.h"

#include <string_view>

namespace korva::menus {

constexpr int kLabelColumn = 12;
/// For a label that serves two values.
constexpr int kWideLabelColumn = 5;

struct LineLabel {
    Text text;
    int column = kLabelColumn;
};

/// The row of line 0, with and without empty rows between the lines.
struct FirstLine {
    int doubleSpaced;
    int singleSpaced;
};

/// The lines that most forms have in common.
namespace line {
constexpr int number = 0;
constexpr int description = 1;
constexpr int status = 2;
constexpr int value = 3;
} // namespace line

/// The digital-output control that the user is making up. It stays from point to point.
struct ControlValues {
    std::int32_t state = 0; ///< An index into the choices.
    std::uint32_t onTime = 0;
    std::uint32_t offTime = 0;
    std::int32_t repeats = 0;
};

struct DetailView {
    vr_wcb* window;
    Shadow& shadow;
    FirstLine firstLine;
    bool forcing;
    const ControlValues& control;

    /// The lines move together in a window that is low.
    [[nodiscard]] int rowOf(int line) const;
    void put(int line, int column, std::string_view text) const { shadow.put(rowOf(line), column, text); }
};

using DetailDrawing = void(const DetailView& view, const Point& point);

DetailDrawing drawDigital, drawDigitalOutput, drawControl, drawCounter, drawAnalogInput, drawAnalogOutput, drawDevice,
    drawComplexObject, drawGeneric;

} // namespace korva::menus
