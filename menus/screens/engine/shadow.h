/// A copy of what a window shows. A screen draws all its values on every pass, and only changes reach the terminal.
#pragma once

#include "foundation/support/guards.h"
#include "menus/windows/display.h"

#include <array>
#include <string_view>

namespace korva::menus {

constexpr int kWideScreenColumns = 132;

/// Rows are those of the screen's own numbering. Texts are cut at the right edge, and since many come from outside,
/// their control characters are shown as blanks. Fields of one pass must not overlap.
class Shadow : Pinned {
public:
    Shadow(vr_wcb* window, int columns);
    ~Shadow();

    /// That of `alloc_seg`. Nothing else may be called unless it is `ok`.
    [[nodiscard]] p2vStatus status() const { return status_; }

    void put(int row, int column, std::string_view text, Attribute attribute = Attribute::normal);
    /// Also erases the rest of the row.
    void putLine(int row, int column, std::string_view text, Attribute attribute = Attribute::normal);

    /// Needed after scrolling.
    void clearWindow();
    /// For after something else has written in the window: every field is drawn once more.
    void forget();

private:
    struct Place {
        char character;
        Attribute attribute;

        bool operator==(const Place&) const = default;
    };
    using Row = std::array<Place, kWideScreenColumns>;
    using Rows = std::array<Row, kFullWindowRows>;

    void draw(int row, int column, std::string_view text, Attribute attribute, bool eraseRest);
    void fill(char character);

    vr_wcb* window_;
    int columns_;
    Rows* rows_ = nullptr;
    p2vStatus status_;
};

} // namespace korva::menus
