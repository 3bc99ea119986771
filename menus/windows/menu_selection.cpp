#include "menus/windows/input.h"

#include <algorithm>
#include <span>

namespace korva {
namespace {

constexpr std::uint32_t kPauseBeforeScrolling = 500;

int wrapped(int index, int count)
{
    return (index % count + count) % count;
}

class Selection {
public:
    Selection(vr_wcb* window, std::span<const vr_menu_item> items, int perColumn)
        : window_(window), items_(items), perColumn_(perColumn),
          lastRow_(std::ranges::max(items, {}, &vr_menu_item::row).row)
    {
    }

    int run(int* selection)
    {
        current_ = scan(*selection - 1, ScanDirection::forward, ScanMode::wholeTable);
        if (current_ < 0)
            return key::redraw;
        if (vr_reset_virtual_row_32(window_, row(), lastRow_) && menus::pauseWindow(window_, kPauseBeforeScrolling))
            redraw();

        for (;;) {
            showLabel(Attribute::reverse);
            int key = vr_get_key_timeout_32(window_, kNoTimeLimit);
            showLabel(Attribute::normal);
            if (!endsAtOnce(key)) {
                if (move(key))
                    continue;
                if (!vr_search_active_keys_32(window_, KeySlot::all, key)) {
                    if (!chooseByNumber(key))
                        continue;
                    key = key::enter;
                }
            }
            *selection = current_ + 1;
            return key;
        }
    }

private:
    [[nodiscard]] int count() const { return static_cast<int>(items_.size()); }
    [[nodiscard]] int row() const { return items_[current_].row; }

    [[nodiscard]] int scan(int start, ScanDirection direction, ScanMode mode) const
    {
        return vr_menu_item_scan(items_.data(), perColumn_, count() / perColumn_, start, count(), direction, mode);
    }

    [[nodiscard]] bool endsAtOnce(int key) const
    {
        return key == key::enter || key == key::escape || key == key::logOut ||
               vr_search_active_keys_32(window_, KeySlot::master, key);
    }

    void showLabel(Attribute attribute)
    {
        const vr_menu_item& item = items_[current_];
        menus::showAt(window_, attribute, item.row + 1, item.labelColumn, item.label.get());
    }

    void redraw()
    {
        vr_display_clear_window_32(window_);
        vr_display_menu_selections_32(window_, items_.data(), perColumn_, count() / perColumn_);
    }

    void goTo(int start, ScanDirection direction, ScanMode mode)
    {
        if (const int found = scan(start, direction, mode); found >= 0)
            current_ = found;
    }

    void scrollTo(int start, ScanDirection direction, ScanMode mode)
    {
        goTo(start, direction, mode);
        if (vr_reset_virtual_row_32(window_, row(), lastRow_))
            redraw();
    }

    void turnPage(ScanDirection direction)
    {
        const int step = direction == ScanDirection::forward ? 1 : -1;
        vr_set_virtual_row_32(window_, std::max(window_->virtualRow + step * (window_->rows - 1), 1));
        for (int tries = 0; tries < count() && !window_->shows(row() + 1); ++tries)
            goTo(current_ + step, direction, ScanMode::wholeTable);
        redraw();
    }

    /// False for a key that is not one of those that move.
    bool move(int key)
    {
        using enum ScanDirection;
        using enum ScanMode;
        const int place = current_ % perColumn_;
        if (key == key::next && window_->virtualRow + window_->rows - 1 <= lastRow_)
            turnPage(forward);
        else if (key == key::previous && window_->virtualRow != 1)
            turnPage(backward);
        else if (key == key::first)
            scrollTo(0, forward, wholeTable);
        else if (key == key::last)
            scrollTo(count() - 1, backward, wholeTable);
        else if (key == key::up)
            scrollTo(place > 0 ? current_ - 1 : current_, backward, withinColumn);
        else if (key == key::down)
            scrollTo(place < perColumn_ - 1 ? current_ + 1 : current_, forward, withinColumn);
        else if (key == key::right)
            goTo(current_ + perColumn_, forward, wholeTable);
        else if (key == key::left)
            goTo(current_ - perColumn_, backward, wholeTable);
        else
            return key == key::next || key == key::previous;
        return true;
    }

    bool chooseByNumber(int key)
    {
        const auto chosen = std::ranges::find_if(
            items_, [key](const vr_menu_item& item) { return key > 0 && item.number && item.number[0] == key; });
        if (chosen != items_.end())
            current_ = static_cast<int>(chosen - items_.begin());
        return chosen != items_.end();
    }

    vr_wcb* window_;
    std::span<const vr_menu_item> items_;
    int perColumn_;
    int lastRow_;
    int current_ = 0;
};

} // namespace

int vr_menu_item_scan(const vr_menu_item* items, int perColumn, int columns, int start, int count,
                      ScanDirection direction, ScanMode mode)
{
    if (perColumn <= 0 || count <= 0)
        return -1;
    const int step = direction == ScanDirection::forward ? 1 : -1;
    const int placesToTry = mode == ScanMode::alongRow ? 1 : perColumn;
    const int columnsToTry = mode == ScanMode::withinColumn ? 1 : columns;
    start = wrapped(start, count);

    for (int down = 0; down < placesToTry; ++down) {
        const int rowStart = start - start % perColumn + wrapped(start + step * down, perColumn);
        for (int across = 0; across < columnsToTry; ++across)
            if (const int index = wrapped(rowStart + step * across * perColumn, count); items[index].row != 0)
                return index;
    }
    return -1;
}

int vr_get_menu_selection_32(vr_wcb* window, const vr_menu_item* items, int perColumn, int columns, int* selection)
{
    if (perColumn <= 0 || columns <= 0)
        return key::redraw;
    return Selection(window, {items, static_cast<std::size_t>(perColumn * columns)}, perColumn).run(selection);
}

} // namespace korva
