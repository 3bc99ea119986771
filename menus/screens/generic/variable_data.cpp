// The screen for a value that may be longer than a line.
#include "menus/screens/engine/dialogs.h"
#include "menus/screens/engine/screen.h"
#include "menus/screens/generic/fields.h"
#include "menus/screens/points/key_lists.h"
#include "menus/windows/input.h"

#include <algorithm>

namespace korva::menus {
namespace {

constexpr std::size_t kLongestValue = 128;
constexpr std::size_t kLineLength = kScreenColumns;
constexpr int kFirstRow = 5;

constexpr int kStoreKey = key::control('A');
constexpr int kCancelKey = key::control('X');
constexpr vr_key_entry vd_menu_key_list[] = {offer::top, {kStoreKey, Text::keyStoreValue, 7}, offer::escape, {}};

class VariableData : public Screen {
public:
    VariableData(vr_wcb* window, bool editing, std::span<char> value) : Screen(window), editing_(editing), value_(value)
    {
    }

private:
    [[nodiscard]] int lineCount() const { return static_cast<int>((value_.size() + kLineLength - 1) / kLineLength); }
    [[nodiscard]] std::span<char> line(int index) const
    {
        const auto rest = value_.subspan(index * kLineLength);
        return rest.first(std::min(rest.size(), kLineLength));
    }

    void redraw() override
    {
        const Text hint = !editing_ ? Text::escapeToExitHint : edited_ ? Text::storeOrCancelHint : Text::editLinesHint;
        drawFrame(text(editing_ ? Text::variableDataForceTitle : Text::variableDataDetailTitle), text(hint),
                  vd_menu_key_list);
    }

    void refresh() override
    {
        for (int index = 0; index < lineCount(); ++index)
            shadow_.putLine(kFirstRow + index, 1, fieldText(line(index)));
    }

    int opening() override
    {
        redraw();
        if (!editing_)
            return kRefresh;
        refresh();
        const int key = editLines();
        edited_ = true;
        redraw();
        return key;
    }

    int editLines()
    {
        int key = key::enter;
        for (int index = 0; index < lineCount() && key == key::enter; ++index)
            key = vr_get_field_32(window_, true, true, kFirstRow + index, 1,
                                  formatted("%%-%zus", line(index).size()).c_str(), line(index).data());
        // A line that was not filled must not end the text before the next line.
        const auto last = std::find_if(value_.rbegin(), value_.rend(), [](char character) { return character != 0; });
        std::replace(value_.begin(), last.base(), '\0', ' ');
        return key;
    }

    int react(int key) override
    {
        if (key == kStoreKey || key == kCancelKey)
            return leave(key == kStoreKey ? key::enter : key);
        return Screen::react(key);
    }

    bool editing_;
    bool edited_ = false;
    std::span<char> value_;
};

} // namespace

int q935_get_variable_data(vr_wcb* window, EditorMode mode, GenericCopy& copy)
{
    const std::size_t terminator = copy.type == win::GenericType::text && copy.buffer.size() > 0 ? 1 : 0;
    const std::span value(reinterpret_cast<char*>(copy.buffer.data()),
                          std::min(copy.buffer.size() - terminator, kLongestValue));
    return withWin(window, [&](win_handle*) { return VariableData(window, mode != EditorMode::detail, value).run(); });
}

} // namespace korva::menus
