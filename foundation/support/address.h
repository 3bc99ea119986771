/// Addresses as the controller keeps them: in 32 bits.
///
/// Static data, code, task stacks, configuration memory and blocks from the module's `malloc` all have such an
/// address. The storage of standard containers need not, so it never goes into a record or a message.
#pragma once

#include "foundation/support/big_endian.h"
#include "os/kernel.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace korva {

/// Stops the program when the address does not fit.
template <typename T>
std::uint32_t toAddress(T* pointer)
{
    const auto address = reinterpret_cast<std::uintptr_t>(pointer);
    if (address > std::numeric_limits<std::uint32_t>::max())
        os::panic("an address does not fit into 32 bits");
    return static_cast<std::uint32_t>(address);
}

/// For addresses that the program made itself. One from a user or a file goes through `os::readableMemory`.
template <typename T>
T* fromAddress(std::uint32_t address)
{
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(address));
}

/// A pointer to data or to a function, in a 4-byte slot of a record.
template <typename T>
class Ptr32 {
public:
    Ptr32() = default;
    Ptr32(T* pointer) : address_(toAddress(pointer)) {}

    static Ptr32 at(std::uint32_t address) { return fromAddress<T>(address); }

    [[nodiscard]] std::uint32_t address() const { return address_; }
    [[nodiscard]] T* get() const { return fromAddress<T>(address_); }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }

private:
    be32 address_;
};
static_assert(sizeof(Ptr32<void>) == 4 && alignof(Ptr32<void>) == 1 && std::is_trivial_v<Ptr32<void>>);

/// The controller prints "%p" as "0x" and the significant digits, and null as "0x0". Use with `toAddress`.
#define KORVA_POINTER "0x%x"

} // namespace korva
