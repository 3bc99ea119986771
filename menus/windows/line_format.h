#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace korva::menus {

constexpr std::size_t kMaxLineLength = 131;

/// The formatting that `vr_printf_32` describes.
std::string formatLine(const char* format, std::va_list arguments);

} // namespace korva::menus
