/// A screen that scrolls a list under its headings, with a cursor on one entry.
#pragma once

#include "menus/screens/engine/screen.h"

#include <cstdint>

namespace korva::menus {

class ListScreen : public Screen {
protected:
    struct Shape {
        int firstRow = 8;   ///< Of the first line.
        int pinnedRows = 1; ///< Under the title; the list never scrolls into them.
        int entriesPerLine = 1;
        /// A cursor that steps out of the window takes it along by half its rows, less these.
        int scrollShortfall = 0;
        int screenColumns = kScreenColumns;
        Text hint = Text::selectPointHint;
        Text goToPrompt = Text::enterPointNumber;
    };

    ListScreen(vr_wcb* window, const Shape& shape, std::uint32_t cursor);

    /// How many entries the cursor can go to.
    [[nodiscard]] virtual std::uint32_t count() const = 0;
    [[nodiscard]] virtual std::uint32_t lineCount() const;
    /// The frame and the headings.
    virtual void drawHeadings() = 0;
    /// Called for every line of the window, also for those beyond the list's end.
    virtual void drawLine(std::uint32_t line, int row) = 0;

    void redraw() override;
    void refresh() override;
    /// Moves the cursor and the window.
    int react(int key) override;

    /// Asks on the dialog line for one of `count` numbers, as `editPointNumber` does.
    int askForNumber(std::uint32_t& index, std::uint32_t count);
    /// Where a heading of one line belongs.
    [[nodiscard]] int headingRow() const;
    [[nodiscard]] Attribute lookOf(std::uint32_t entry) const;

    const Shape shape_;
    std::uint32_t cursor_;

private:
    [[nodiscard]] int lastRow() const;
    void moveCursor(std::int64_t entries);
    int turnPage(int direction);
    void scrollToCursor();

    int drawnAtRow_ = 0;
};

} // namespace korva::menus
