/// The bodies of "rx", "sx", "jx" and "test". An exchange is given by its text name or its hexadecimal id.
#pragma once

#include "foundation/executive/ids.h"
#include "foundation/system/command_status.h"
#include "os/kernel.h"

namespace korva {

/// Both take the next message off the exchange and show it.
CommandStatus J685_Req_X_Many(Arguments arguments);
void J685_Rx_Getmsg(Xid xid);

/// These post four hexadecimal words without waiting for room. Bad arguments get an error line, and the status 0.
CommandStatus J685_Send_X(Arguments arguments);
CommandStatus J685_Jam_X(Arguments arguments);
CommandStatus J685_Sx_Common_Many(Arguments arguments, os::MsgPriority variant);

/// Wakes a test tool, a process that waits for `kTestToolEvent`, and waits until it gives `test_tool_Sem`.
CommandStatus J685_Test_Tool(Arguments arguments);
constexpr std::uint32_t kTestToolEvent = 0x4000;
extern os::SemId test_tool_Sem;

/// 0 when the kernel task exists, else 1.
int J685_Validate_Pid(os::TaskId task);

} // namespace korva
