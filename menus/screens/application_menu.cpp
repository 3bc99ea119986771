#include "foundation/executive/partition.h"
#include "foundation/support/text.h"
#include "menus/screens/application_list.h"
#include "menus/screens/main_menu.h"
#include "menus/windows/access.h"
#include "menus/windows/input.h"
#include "menus/windows/subordinate.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace korva::menus {
namespace {

constexpr int kPerRow = 3;
constexpr int kFirstEntryRow = 8;
constexpr int kColumnWidth = 27;
constexpr int kNameOffset = 5;
constexpr int kUseRight = 0;
constexpr int kIdsPerLetter = 1000;

constexpr vr_key_entry internode_menu_key_list[] = {
    {key::topMenu, ""},
    {key::escape, ""},
    {key::next, Text::keyNextPartition},
    {key::previous, Text::keyPreviousPartition},
    {key::goTo, Text::keyGotoPartition},
    {},
};

char applicationLetter(int id)
{
    constexpr int kFirstOfB = 32001;
    constexpr int kLastOfB = 32766;
    if (id >= kFirstOfB && id <= kLastOfB)
        return 'B';
    const int thousands = id / kIdsPerLetter;
    const int rest = id % kIdsPerLetter;
    const bool lettered = rest > 0 && rest < kIdsPerLetter - 1 && thousands != 1 && thousands <= 'Z' - 'A';
    return lettered ? static_cast<char>('A' + thousands) : '?';
}

class ApplicationMenu {
public:
    explicit ApplicationMenu(vr_wcb* window) : window_(window), partition_(window->partitionId) {}

    int run()
    {
        vr_set_virtual_row_32(window_, 1);
        int key = key::redraw;
        while (!key::leavesScreen(key))
            key = handle(key);
        return key;
    }

private:
    [[nodiscard]] int count() const { return static_cast<int>(entries_.size()); }
    static int rowOf(int index) { return kFirstEntryRow + index / kPerRow; }
    static int columnOf(int index) { return 1 + index % kPerRow * kColumnWidth; }
    int nextKey() { return vr_get_key_timeout_32(window_, kNoTimeLimit); }

    /// Returns what to handle next.
    int handle(int key)
    {
        if (key == key::redraw)
            return draw();
        if (partition_ != 0 && (key == key::next || key == key::previous))
            return show(
                (partition_ - 1 + (key == key::next ? 1 : window_->partitionCount - 1)) % window_->partitionCount + 1);
        if (partition_ != 0 && key == key::goTo)
            return askForPartition();
        if (entries_.empty())
            return nextKey();
        return key == key::enter ? call(*entries_[selected_]) : select(target(key));
    }

    void collect()
    {
        entries_.clear();
        for (const vr_app_menu_entry* entry = window_->menuRoots[std::max(partition_ - 1, 0)]; entry;
             entry = entry->next)
            if (vr_access_check_32(window_, false, entry->application, Right::view, kUseRight))
                entries_.push_back(entry);
        selected_ = std::max(std::min(selected_, count() - 1), 0);
    }

    int draw()
    {
        collect();
        const std::string title =
            partition_ != 0 ? formatText(Text::partitionMenuTitle, partition_) : text(Text::applicationMenuTitle);
        vr_display_title_32(window_, title.c_str());
        vr_display_active_keys_32(window_, KeySlot::screen,
                                  window_->partitionId == 1 ? internode_menu_key_list : st_menu_key_list);
        if (entries_.empty())
            return drawEmpty();

        vr_display_dialog_line_32(window_, text(Text::selectApplicationHint));
        const int row = rowOf(selected_);
        vr_move_window_32(window_, 0, window_->shows(row) ? window_->virtualRow : row - window_->rows / 2,
                          rowOf(count() - 1));
        vr_display_clear_window_32(window_);
        for (int index = 0; index < count(); ++index) {
            const int id = entries_[index]->application;
            showAt(window_, Attribute::normal, rowOf(index), columnOf(index),
                   formatted("%c%03d ", applicationLetter(id), std::abs(id % kIdsPerLetter)));
            showName(index);
        }
        return nextKey();
    }

    int drawEmpty()
    {
        vr_set_virtual_row_32(window_, 1);
        if (partition_ == 0) {
            showMessage(window_, Attribute::reverse, text(Text::noApplications));
            return key::escape;
        }
        const int key = showMessage(window_, Attribute::reverse, text(Text::noApplicationsInPartition));
        vr_display_dialog_line_32(window_, text(Text::noApplicationsHint));
        return key;
    }

    void showName(int index)
    {
        showAt(window_, index == selected_ ? Attribute::reverse : Attribute::normal, rowOf(index),
               columnOf(index) + kNameOffset, entries_[index]->name.get());
    }

    [[nodiscard]] int target(int key) const
    {
        switch (key) {
        case key::up:
            return selected_ >= kPerRow ? selected_ - kPerRow : selected_;
        case key::down:
            return rowOf(selected_) < rowOf(count() - 1) ? std::min(selected_ + kPerRow, count() - 1) : selected_;
        case key::left:
            return selected_ % kPerRow > 0 ? selected_ - 1 : selected_;
        case key::right:
            return selected_ % kPerRow < kPerRow - 1 ? std::min(selected_ + 1, count() - 1) : selected_;
        case key::first:
            return 0;
        case key::last:
            return count() - 1;
        default:
            return selected_;
        }
    }

    int select(int index)
    {
        const int before = std::exchange(selected_, index);
        if (!window_->shows(rowOf(index)))
            return key::redraw;
        if (before != index) {
            showName(before);
            showName(index);
        }
        return nextKey();
    }

    int show(int partition)
    {
        if (window_->partitionId != 1 && partition != window_->partitionId) {
            showMessage(window_, Attribute::reverse, text(Text::onlyFirstPartition));
        } else {
            partition_ = partition;
            selected_ = 0;
        }
        return key::redraw;
    }

    int askForPartition()
    {
        const char* prompt = text(Text::enterPartitionNumber);
        vr_display_dialog_line_32(window_, prompt);
        std::int32_t wanted = partition_;
        const int column = static_cast<int>(std::strlen(prompt)) + 1;
        if (vr_get_field_32(window_, true, false, kOnDialogLine, column, "%-5d", &wanted) != key::enter)
            return key::redraw;
        if (wanted >= 1 && wanted <= window_->partitionCount)
            return show(wanted);
        showMessage(window_, Attribute::reverse, text(Text::invalidPartition));
        return key::redraw;
    }

    /// The application's process belongs to the partition in which its tables are.
    int call(const vr_app_menu_entry& entry)
    {
        window_->application = entry.application;
        window_->interPartition = partition_ != window_->partitionId;
        const int own = setNodeId_p(Pid::none, std::max(partition_ - 1, 0));

        int key = 0;
        if (entry.flags & vr_app_menu_entry::kWideInterface) {
            key = vr_call_subordinate_32(window_, entry.descriptor, entry.argument);
        } else {
            window_->plainVirtualRow = window_->virtualRow;
            key = vr_call_subordinate(window_, entry.descriptor, entry.argument);
            window_->virtualRow = window_->plainVirtualRow;
        }

        setNodeId_p(Pid::none, own);
        window_->interPartition = false;
        return key == key::logOut || key == key::topMenu ? key : key::redraw;
    }

    vr_wcb* window_;
    int partition_; ///< The one that is shown; 0 when there is only one.
    std::vector<const vr_app_menu_entry*> entries_;
    int selected_ = 0;
};

} // namespace

int q935_application_menu(vr_wcb* window)
{
    return ApplicationMenu(window).run();
}

} // namespace korva::menus
