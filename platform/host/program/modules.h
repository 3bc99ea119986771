/// Loading application modules, and calling them by name.
#pragma once

#include "os/kernel.h"
#include "platform/host/board/symbol_table.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace host {

/// Loads a module from a copy of its bytes, so that it may overwrite its own file. Returns why it could not, worded to
/// follow the module's name.
[[nodiscard]] std::optional<std::string> loadModule(std::string_view image);

/// The routine of that name that takes so many arguments. Null, after a warning on the console, when there is none.
void* findRoutine(const char* name, std::size_t argumentCount);

/// The arguments must have the routine's own types. An `int` result is `os::kError` when there is no such routine.
template <typename Result = int, typename... Arguments>
Result callModule(const char* name, Arguments... arguments)
{
    if (void* routine = findRoutine(name, sizeof...(arguments)))
        return reinterpret_cast<Result (*)(Arguments...)>(routine)(arguments...);
    if constexpr (std::is_same_v<Result, int>)
        return os::kError;
    else
        return Result();
}

} // namespace host
