#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <ucontext.h>

namespace host {

/// A place where execution can be left and taken up again.
class Fiber {
public:
    /// The host thread itself.
    Fiber() = default;
    /// `entry` runs at the first switch to the fiber, and must not return.
    Fiber(std::span<std::uint8_t> stack, void (*entry)());
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

    /// Called on the running fiber. Returns when another one switches back.
    void switchTo(Fiber& next);

private:
    static void begin();
    static void arrive();

    ucontext_t context_{};
    void (*entry_)() = nullptr;
    const void* stackBottom_ = nullptr;
    std::size_t stackSize_ = 0;
};

} // namespace host
