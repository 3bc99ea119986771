/// Which ports the board's settings fit, and what they are called.
#pragma once

#include <string>

namespace host {

bool portFitted(int port);
/// Throws `std::runtime_error` when the setting names something that cannot have a plug.
bool plugFitted(int port);
/// "COM0" to "COMZ".
std::string portName(int port);

} // namespace host
