/// The symbols of the loaded modules and of this program: those with C linkage, and those declared directly in
/// `namespace korva` or `namespace os`, all by their plain names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct Symbol {
    std::string name;
    void* address;
    std::size_t size;
    bool isFunction;
    /// A C++ function's parameter types as the demangler spells them: "int", "char const*", "korva::Pid", "...".
    /// Nothing for data, and for functions with C linkage.
    std::optional<std::vector<std::string>> parameters;
};

/// Every symbol of that name, overloads included: of the module loaded last first, the kernel's at the end.
std::vector<Symbol> findSymbols(std::string_view name);

/// The first of them, taken for a `T`, which may be a function type. Null when there is none.
template <typename T>
T* findSymbol(std::string_view name)
{
    const std::vector<Symbol> symbols = findSymbols(name);
    return symbols.empty() ? nullptr : reinterpret_cast<T*>(symbols.front().address);
}

/// Adds the symbols of an ELF file that was loaded at the address it was linked for. Its bytes must stay.
void addSymbols(std::span<const std::uint8_t> elfFile);

} // namespace host
