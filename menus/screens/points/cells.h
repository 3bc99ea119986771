/// How a point's value reads in a list.
#pragma once

#include "menus/screens/engine/shadow.h"
#include "menus/screens/points/point.h"

#include <string>

namespace korva::menus {

struct CellStyle {
    bool percent; ///< For analog inputs.
    bool member;  ///< In the columns of a complex object, which are left-justified.
};

/// A type's texts have one width in each style, so that each covers the one before.
using CellText = std::string(const Point& point, CellStyle style);

CellText digitalCell, counterCell, analogInputCell, analogOutputCell, deviceCell, complexObjectCell, genericCell;
/// The variation, and the mark of a value that is cut.
void drawGenericExtras(Shadow& shadow, int row, const Point& point);

/// Of full scale, rounded.
int percentOf(std::int16_t raw);
char overRangeMark(const Point& point);
const char* stateText(bool on);
const char* onLineText(const Point& point);
const char* communicationText(const Point& point);

} // namespace korva::menus
