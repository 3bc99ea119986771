/*
 * Parses numeric arguments and judges, from the kind of session and the state of the applications,
 * whether a command may go on.
 */
#include "shell/arguments.h"

#include "foundation/executive/suspension.h"
#include "foundation/support/text.h"
#include "shell/session.h"

namespace korva {

CommandStatus strToInt32(const char* text, std::int32_t* value, const char* name)
{
    // Base 0 lets the prefix choose: "0x10" gives 16 and "010" gives 8. On failure `*value` keeps
    // what the caller put there.
    if (const auto number = leadingInteger(text, 0)) {
        *value = *number;
        return kSuccess;
    }
    if (name)
        os::printErr("%s: '%s' is not a valid integer value.\n", name, text);
    return kCommandError;
}

bool refusedOverNetwork(const char* command)
{
    if (testForTTY() == 0)
        return false;
    os::printf("NOTICE: Cannot use %s in SSH shell.\n", command);
    return true;
}

bool refusedUnlessSerial()
{
    if (testForTTY() == 0)
        return false;
    os::puts("ERROR: Not a serial port (TTY)");
    return true;
}

CommandStatus requireQuietSerialSession()
{
    // The terminal is tested first, so a network session gets `kAccessDenied` whatever the
    // applications do.
    return refusedUnlessSerial() ? kAccessDenied : requireQuietSystem();
}

CommandStatus requireQuietSystem()
{
    return p2vProcNonProtectedSuspend_Check() == 0 ? kSuccess : kSuspendFirst;
}

} // namespace korva
