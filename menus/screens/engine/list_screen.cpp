#include "menus/screens/engine/list_screen.h"

#include "menus/screens/engine/dialogs.h"
#include "menus/windows/input.h"

#include <algorithm>

namespace korva::menus {
namespace {

constexpr int kUnscrolledHeadingRow = 6;
constexpr int kNumberFieldColumn = 21;

} // namespace

ListScreen::ListScreen(vr_wcb* window, const Shape& shape, std::uint32_t cursor)
    : Screen(window, shape.screenColumns), shape_(shape), cursor_(cursor)
{
}

std::uint32_t ListScreen::lineCount() const
{
    return (count() + shape_.entriesPerLine - 1) / shape_.entriesPerLine;
}

void ListScreen::redraw()
{
    scrollToCursor();
    drawnAtRow_ = window_->virtualRow;
    drawHeadings();
}

void ListScreen::refresh()
{
    scrollToCursor();
    if (window_->virtualRow != drawnAtRow_)
        redraw();
    for (int row = std::max(window_->virtualRow + shape_.pinnedRows + 1, shape_.firstRow); window_->shows(row); ++row)
        drawLine(row - shape_.firstRow, row);
}

int ListScreen::react(int key)
{
    const std::uint32_t perLine = shape_.entriesPerLine;
    switch (withLetters(key, "BENPG")) {
    case key::first:
        cursor_ = 0;
        vr_set_virtual_row_32(window_, 1);
        break;
    case key::last:
        moveCursor(count());
        break;
    case key::up:
        cursor_ -= cursor_ >= perLine ? perLine : 0;
        break;
    case key::down:
        moveCursor(perLine);
        break;
    case key::left:
        moveCursor(cursor_ % perLine > 0 ? -1 : 0);
        break;
    case key::right:
        moveCursor(cursor_ % perLine + 1 < perLine ? 1 : 0);
        break;
    case key::next:
        return turnPage(1);
    case key::previous:
        return turnPage(-1);
    case key::goTo:
        return askForNumber(cursor_, count());
    default:
        return Screen::react(key);
    }
    return kRefresh;
}

int ListScreen::askForNumber(std::uint32_t& index, std::uint32_t count)
{
    vr_display_dialog_line_32(window_, text(shape_.goToPrompt));
    const int event = editPointNumber(window_, kOnDialogLine, kNumberFieldColumn, index, count);
    vr_display_dialog_line_32(window_, text(shape_.hint));
    return event;
}

int ListScreen::headingRow() const
{
    return std::max(kUnscrolledHeadingRow, window_->virtualRow + 1);
}

Attribute ListScreen::lookOf(std::uint32_t entry) const
{
    return entry == cursor_ ? Attribute::reverse : Attribute::normal;
}

int ListScreen::lastRow() const
{
    return shape_.firstRow + static_cast<int>(lineCount()) - 1;
}

void ListScreen::moveCursor(std::int64_t entries)
{
    cursor_ = std::max<std::int64_t>(std::min<std::int64_t>(cursor_ + entries, std::int64_t{count()} - 1), 0);
}

int ListScreen::turnPage(int direction)
{
    const int lines = direction * (window_->rows - shape_.pinnedRows - 1);
    if (vr_move_window_32(window_, lines, 0, lastRow()) != 0)
        moveCursor(std::int64_t{lines} * shape_.entriesPerLine);
    return kRefresh;
}

/// Also allows for a list that has become shorter, and for a window that has changed its size. A cursor that has gone
/// further than a step is brought to the middle.
void ListScreen::scrollToCursor()
{
    moveCursor(0);
    const int row = shape_.firstRow + static_cast<int>(cursor_ / shape_.entriesPerLine);
    const int firstShown = window_->virtualRow + shape_.pinnedRows + 1;
    // A small window still moves, or the cursor would leave it.
    const int step = std::max(1, window_->rows / 2 - shape_.scrollShortfall);
    int top = window_->virtualRow;
    if (row == firstShown - 1)
        top -= step;
    else if (row == window_->virtualRow + window_->rows)
        top += step;
    else if (row < firstShown || !window_->shows(row))
        top = row - (window_->rows + shape_.pinnedRows) / 2;
    vr_move_window_32(window_, 0, top, lastRow());
}

} // namespace korva::menus
