/// Operating outputs.
#pragma once

#include "menus/screens/editor/edits.h"

namespace korva::menus {

Editing operateOutput, setAnalogOutput;

/// The times and the repeat count of the control that is being made up.
void drawControlValues(const DetailView& view);

struct LockGroup {
    int number = 0;          ///< 0 for none.
    bool tableFault = false; ///< The search ended at an empty record.
};
LockGroup lockGroupOf(std::uint32_t digitalOutput);

} // namespace korva::menus
