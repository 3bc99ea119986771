/// How the maintenance commands read a switch: "/" and a letter, in either case.
#pragma once

#include "foundation/system/command_status.h"

namespace korva {

/// The upper-case letter of a switch that is "/" and one character, which is how the commands take most of theirs;
/// `kNotASwitch` for a word that does not begin with "/". A word that goes on past its letter, such as a path, gives 0,
/// the letter of no switch, which each command refuses as it refuses a switch it does not know: "/ram/x" is not "/r".
int switchLetter(const char* word);
/// Whether the word is that switch.
bool isSwitch(const char* word, char letter);

} // namespace korva
