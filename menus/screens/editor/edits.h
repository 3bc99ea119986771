/// What the update key does to the point in the editor. The editor has seen to the user's right.
#pragma once

#include "menus/screens/editor/details.h"
#include "menus/screens/points/forcing.h"
#include "menus/windows/input.h"

namespace korva::menus {

struct Edit {
    ForceTarget target;
    Point point;
    DetailView view;
    ControlValues& control;

    [[nodiscard]] vr_wcb* window() const { return target.window; }

    /// Returns the key that ended the field.
    int field(int line, int column, const char* format, void* value, const char* const* choices = nullptr) const
    {
        return vr_get_field_32(window(), true, true, view.rowOf(line), column, format, value, choices);
    }
};

/// Returns the next event; `key::escape` when the user has thought better of it.
using Editing = int(const Edit& edit);

Editing forceDigitalInput, forceCounter, forceAnalogInput, forceGeneric, freezeOrClear;

} // namespace korva::menus
