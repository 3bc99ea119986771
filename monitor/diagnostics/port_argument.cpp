/*
 * Resolves what the user typed into a port name and a display name, trying it as a display name
 * first and as a port name second.
 */
#include "monitor/diagnostics/port_argument.h"

#include "foundation/serial/port_table.h"
#include "os/io.h"

namespace korva {

std::optional<NamedPort> translatePortName(const char* argument)
{
    if (const char* name = sio_getPortName(argument)) {
        os::printf("Translated '%s' to '%s'\n", argument, name);
        return NamedPort{name, argument};
    }
    const char* displayName = sio_getDisplayName(argument);
    if (!displayName || std::string_view(displayName) == kUnknownDisplayName) {
        os::printf("ERROR: Invalid port name '%s'\n", argument);
        return std::nullopt;
    }
    os::printf("Translated (COM) '%s' to (CX) '%s'\n", argument, displayName);
    // Copies exactly kPortNameLength characters, so whatever follows them in the argument is left
    // out.
    return NamedPort{std::string(argument, kPortNameLength), displayName};
}

} // namespace korva
