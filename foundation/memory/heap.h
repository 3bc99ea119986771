/// The module's heap. Its blocks start zero-filled, have 32-bit addresses, and running out of them is no crash: use it
/// for whatever a record or a message points at, and for whatever is large or sized by input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

namespace korva {

/// Null when memory is exhausted.
[[nodiscard]] void* malloc(std::size_t size);
/// Null is ignored.
void free(void* block);

struct HeapDeleter {
    template <typename T>
    void operator()(T* object) const
    {
        object->~T();
        korva::free(object);
    }
};

template <typename T>
using HeapPtr = std::unique_ptr<T, HeapDeleter>;

/// Null when memory is exhausted.
template <typename T, typename... Arguments>
[[nodiscard]] HeapPtr<T> makeOnHeap(Arguments&&... arguments)
{
    void* block = korva::malloc(sizeof(T));
    return HeapPtr<T>(block ? new (block) T{std::forward<Arguments>(arguments)...} : nullptr);
}

/// An owned run of bytes, with a NUL behind them. False when memory was exhausted.
class Buffer {
public:
    Buffer() = default;
    explicit Buffer(std::size_t size);

    explicit operator bool() const { return data_ != nullptr; }
    [[nodiscard]] std::uint8_t* data() const { return data_.get(); }
    [[nodiscard]] std::size_t size() const { return data_ ? size_ : 0; }
    [[nodiscard]] std::span<std::uint8_t> bytes() const { return {data(), size()}; }
    [[nodiscard]] std::string_view text() const { return {reinterpret_cast<const char*>(data()), size()}; }

private:
    HeapPtr<std::uint8_t> data_;
    std::size_t size_ = 0;
};

inline std::span<const std::uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

/// The bytes of a record, writable when the record is.
template <typename Record>
auto recordBytes(Record& record)
{
    static_assert(std::is_trivially_copyable_v<Record>);
    using Byte = std::conditional_t<std::is_const_v<Record>, const std::uint8_t, std::uint8_t>;
    return std::span<Byte>(reinterpret_cast<Byte*>(&record), sizeof record);
}

} // namespace korva
