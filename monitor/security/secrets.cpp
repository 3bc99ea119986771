#include "monitor/security/secrets.h"

#include "foundation/support/file.h"

#include <algorithm>

namespace korva {

void wipe(void* secret, std::size_t length)
{
    std::fill_n(static_cast<volatile char*>(secret), length, 0);
}

std::optional<std::string> readSecretFile(const char* path, std::uint32_t limit)
{
    const auto content = readFile(path, limit);
    if (!content)
        return std::nullopt;

    std::string text(content->text());
    wipe(content->data(), content->size());
    return text;
}

bool sameSecret(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;

    int difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= a[i] ^ b[i];
    return difference == 0;
}

} // namespace korva
