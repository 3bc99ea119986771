/// Keeps a port drained while the receiver writes files: a process of its own reads it into a ring. One at a time.
#pragma once

#include "foundation/support/guards.h"

#include <cstdint>
#include <span>

namespace korva::zmodem {

class PortReader : Pinned {
public:
    /// Starts the process, or says why it cannot.
    explicit PortReader(int fd);
    ~PortReader();

    explicit operator bool() const;
    /// False when nothing has come within the time.
    [[nodiscard]] bool await(int ticks);
    /// Moves what has come, as far as it fits, and returns that part of the buffer.
    std::span<const std::uint8_t> take(std::span<std::uint8_t> buffer);
    void discard();
};

} // namespace korva::zmodem
