/// The kernel's MD5 digest. The calls return 1, or 0 when they fail.
#pragma once

#include <cstddef>
#include <cstdint>

namespace os {

/// Owns nothing, so a digest may be abandoned.
struct MD5_CTX {
    std::uint32_t state[23];
};

int MD5_Init(MD5_CTX* context);
int MD5_Update(MD5_CTX* context, const void* data, std::size_t length);
/// Stores 16 bytes.
int MD5_Final(std::uint8_t* digest, MD5_CTX* context);

} // namespace os
