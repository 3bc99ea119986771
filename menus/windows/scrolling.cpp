#include "foundation/support/guards.h"
#include "menus/windows/display.h"

#include <algorithm>
#include <utility>

namespace korva {
namespace {

int scrollTo(vr_wcb* window, int row)
{
    const int before = std::exchange(window->virtualRow, std::max(row, 1));
    return window->virtualRow != before;
}

} // namespace

void vr_set_virtual_row_32(vr_wcb* window, int row)
{
    if (row > 0)
        window->virtualRow = row;
}

int vr_reset_virtual_row_32(vr_wcb* window, int row, int lastRow)
{
    const int rows = window->rows;
    if (window->shows(row + 1))
        return 0;
    if (rows >= lastRow)
        return scrollTo(window, 1);

    if (row < window->virtualRow)
        scrollTo(window, rows >= row ? 1 : row - rows / 2);
    else
        scrollTo(window, row >= lastRow - rows ? lastRow - rows + 2 : row - rows / 2);
    return 1;
}

int vr_move_window_32(vr_wcb* window, int step, int row, int lastRow)
{
    return scrollTo(window, std::min(step != 0 ? window->virtualRow + step : row, lastRow - window->rows + 1));
}

int vr_move_cursor_32(vr_wcb* window, int step, int row, int base, int lastRow)
{
    const int target = step != 0 ? base + step : row;
    return target <= window->virtualRow + 1 || (window->rows < lastRow && target >= window->virtualRow + window->rows);
}

void vr_get_window_parameters_32(vr_wcb* window, int* rows, int* firstRow, int* virtualRow)
{
    const PreemptionOff consistent;
    if (rows)
        *rows = window->rows;
    if (firstRow)
        *firstRow = window->firstRow;
    if (virtualRow)
        *virtualRow = window->virtualRow;
}

} // namespace korva
