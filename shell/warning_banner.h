/// The warning that whoever logs in is shown, by the shell and by the menus.
#pragma once

#include <string_view>
#include <vector>

namespace korva {

struct WarningLine {
    std::string_view text;
    bool reverse;
};

/// At most seven lines: those of the table WARNBAN, or else the built-in ones.
std::vector<WarningLine> warningBanner();
/// On standard output, without attributes.
void printWarningBanner();

} // namespace korva
