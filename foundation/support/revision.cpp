#include "foundation/support/revision.h"

#include <algorithm>

namespace korva {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// The run of digits at the start of `text`, which it removes.
std::string_view takeNumber(std::string_view& text)
{
    const std::size_t length = std::ranges::find_if_not(text, isDigit) - text.begin();
    const std::string_view number = text.substr(0, length);
    text.remove_prefix(length);
    return number;
}

/// By value, however long: without its leading zeros, the longer number is the larger.
std::strong_ordering compareNumbers(std::string_view a, std::string_view b)
{
    a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
    b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
    if (const auto order = a.size() <=> b.size(); std::is_neq(order))
        return order;
    return a <=> b;
}

} // namespace

std::strong_ordering compareRevisions(std::string_view a, std::string_view b)
{
    while (!a.empty() && !b.empty()) {
        if (isDigit(a.front()) && isDigit(b.front())) {
            if (const auto order = compareNumbers(takeNumber(a), takeNumber(b)); std::is_neq(order))
                return order;
            continue;
        }
        if (a.front() != b.front())
            return static_cast<unsigned char>(a.front()) <=> static_cast<unsigned char>(b.front());
        a.remove_prefix(1);
        b.remove_prefix(1);
    }
    return a.size() <=> b.size();
}

} // namespace korva
