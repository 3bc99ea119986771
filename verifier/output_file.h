#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace ResourceUtils {

/// Creates or replaces the file `name`, which has no directory part, in `folder`. The file appears whole or not at
/// all: after a failure the folder is as it was. A name that means a folder or a device to Windows is refused.
[[nodiscard]] bool writeOutputFile(const std::wstring& folder, const std::wstring& name,
                                   std::span<const std::byte> contents);

} // namespace ResourceUtils
