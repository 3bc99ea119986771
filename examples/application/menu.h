#pragma once

#include "foundation/executive/process.h"

namespace sample {

/// Puts the sample's menu into the application menu, and ends.
extern const korva::proc_desc kMenuRegistration;

} // namespace sample
