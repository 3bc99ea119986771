/// The control sequences of a VT100.
#pragma once

#include <string>
#include <string_view>

namespace korva::menus::vt100 {

inline constexpr char kNormal[] = "\033[0m";
inline constexpr char kBold[] = "\033[1m";
inline constexpr char kBlink[] = "\033[5m";
inline constexpr char kReverse[] = "\033[7m";
inline constexpr char kReverseBlink[] = "\033[7;5m";

inline constexpr char kEraseRest[] = "\033[K";
inline constexpr char kEraseToEnd[] = "\033[0K";
inline constexpr char kEraseLine[] = "\033[2K";
inline constexpr char kEraseScreen[] = "\033[2J";

inline constexpr char kReset[] = "\033c";
inline constexpr char kWide[] = "\033[?3h";
inline constexpr char kNarrow[] = "\033[?3l";
inline constexpr char kSaveCursor[] = "\0337";
inline constexpr char kRestoreCursor[] = "\0338";

inline std::string reversed(std::string_view text)
{
    return kReverse + std::string(text) + kNormal;
}

} // namespace korva::menus::vt100
