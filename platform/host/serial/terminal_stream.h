/// The descriptors of terminals.
#pragma once

#include "platform/host/io/device.h"
#include "platform/host/serial/terminal.h"

namespace host {

std::shared_ptr<Stream> openTerminal(std::shared_ptr<Terminal> terminal, int flags);

} // namespace host
