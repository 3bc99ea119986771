/// The body of the command "ht": sending and receiving single frames on an HDLC port.
#pragma once

#include "foundation/system/command_status.h"

namespace korva {

/// Takes one switch. The settings ("/C") and the message ("/M") are kept from call to call.
CommandStatus J685_HDLC_Test(Arguments arguments);

} // namespace korva
