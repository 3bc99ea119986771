#include "foundation/system/command_switches.h"

#include "foundation/support/text.h"

#include <string_view>

namespace korva {

int switchLetter(const char* word)
{
    const std::string_view text(word);
    if (!text.starts_with('/'))
        return kNotASwitch;
    return text.size() == 2 ? static_cast<unsigned char>(upperCase(text[1])) : 0;
}

bool isSwitch(const char* word, char letter)
{
    return letter != '\0' && switchLetter(word) == static_cast<unsigned char>(upperCase(letter));
}

} // namespace korva
