#pragma once

#include <windows.h>

namespace fmMain {

/// Shows the wizard, and returns once it has been closed.
void runWizard(HINSTANCE program);

} // namespace fmMain
