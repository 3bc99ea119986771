/// Which ports the board's settings fit, and what they are called.
#pragma once

#include <string>

namespace host {

bool portFitted(int port);
bool plugFitted(int port);
/// "COM0" to "COMZ".
std::string portName(int port);

} // namespace host
