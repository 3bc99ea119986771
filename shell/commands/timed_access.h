/// The C interpreter, which a session may enter only while "eds" has opened a window for it.
#pragma once

#include "os/shell.h"

namespace korva {

bool debugShellEnabled();
bool inCInterpreter(os::ShellId shell);

} // namespace korva
