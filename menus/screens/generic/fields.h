/// Editing the value of a generic point.
#pragma once

#include "foundation/memory/heap.h"
#include "foundation/support/text.h"
#include "menus/windows/point_cursor.h"
#include "menus/windows/window.h"
#include "win/api/points.h"

namespace korva::menus {

/// A point's value at one instant, with a buffer of its own. False when memory is exhausted.
struct GenericCopy {
    explicit GenericCopy(const win_generic_record& point);

    explicit operator bool() const { return !variable() || buffer; }
    [[nodiscard]] bool variable() const { return q926_IsVariableData(type) == 1; }
    /// Empty for a value of fixed length.
    [[nodiscard]] std::string_view text() const { return fieldText(buffer.text()); }

    win::GenericType type;
    win_generic_value value;
    Buffer buffer;
};

/// Returns the key that ended the editing, after which the value counts only if it is `key::enter`. `key::escape` also
/// stands for a value that is out of range, and for a variation that cannot be edited.
int q935_get_generic_field(vr_wcb* window, int row, int column, GenericCopy& copy);

/// A screen that shows a value of variable length, and unless the mode is `detail` edits it. Returns `key::enter` when
/// the user wants it stored, otherwise the key that ended the screen.
int q935_get_variable_data(vr_wcb* window, EditorMode mode, GenericCopy& copy);

} // namespace korva::menus
