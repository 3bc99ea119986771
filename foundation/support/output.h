/// Results that a caller may do without.
#pragma once

#include <type_traits>

namespace korva {

/// Stores the value, unless the caller passed null for it.
template <typename T>
void setOutput(T* output, std::type_identity_t<T> value)
{
    if (output)
        *output = value;
}

} // namespace korva
