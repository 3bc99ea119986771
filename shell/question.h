/// Questions that a command asks its session before it acts.
#pragma once

#include <string>

namespace korva {

/// Takes the whole line, however long, so that none of it is run as a command; up to 80 characters of it are kept.
/// Empty when the input ends first.
std::string readAnswer();

} // namespace korva
