/// All that the lists and the editor know about a type of point is its row in one table.
#pragma once

#include "menus/screens/editor/details.h"
#include "menus/screens/editor/edits.h"
#include "menus/screens/points/cells.h"
#include "menus/windows/point_cursor.h"
#include "win/api/codes.h"

#include <optional>
#include <span>

namespace korva::menus {

/// Bits of the user's masks: the first two of the view mask, the third of the change mask.
struct PointRights {
    int list;
    int detail;
    int change;
};

/// Where the parts of a list lie. All but `descriptionColumn` count from the left edge of a cell, which is 1.
struct ListLayout {
    int cellsPerLine; ///< On a port that shows no descriptions.
    int numberWidth;
    int valueColumn;
    int headingColumn;
    int describedHeadingColumn;
    int descriptionColumn; ///< 0 for none.
};

struct ListForm {
    Text title;
    Text heading;
    Text describedHeading;
    Text none; ///< Completes "This system does not contain any".
    const vr_key_entry* keys;
    ListLayout layout;
    CellText* value;
    /// Whatever else a line shows.
    void (*drawExtras)(Shadow& shadow, int row, const Point& point) = nullptr;
};

/// The editor in one of its modes. Each label starts a line.
struct DetailForm {
    Text title;
    std::span<const LineLabel> labels;
    FirstLine firstLine;
    void (*draw)(const DetailView& view, const Point& point);
    /// What the update key does; null for nothing.
    int (*update)(const Edit& edit) = nullptr;
    const vr_key_entry* keys;
};

struct PointType {
    DisplayType display;
    win::Type data;
    Point (*locate)(const void* records, std::uint32_t index);
    const char* descriptions;
    PointRights rights;
    /// WIN can hold the value against its owner's reports.
    bool forcible = false;
    ListForm list;
    DetailForm detail;
    std::optional<DetailForm> force = std::nullopt;
};

/// Null for a display that is not one of points.
const PointType* pointType(DisplayType display);

/// For a cursor that has found its table.
Point pointAt(const vr_point_cursor& cursor, std::uint32_t index);

} // namespace korva::menus
