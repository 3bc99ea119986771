#include "menus/screens/engine/shadow.h"

#include "foundation/memory/segments.h"
#include "menus/windows/terminal.h"

#include <algorithm>
#include <string>

namespace korva::menus {
namespace {

bool isControl(char character)
{
    return static_cast<unsigned char>(character) < ' ' || character == key::del;
}

} // namespace

Shadow::Shadow(vr_wcb* window, int columns) : window_(window), columns_(columns)
{
    void* segment = nullptr;
    status_ = alloc_seg(sizeof(Rows), 0, 0, 0, &segment);
    rows_ = static_cast<Rows*>(segment);
}

Shadow::~Shadow()
{
    if (rows_)
        free_seg(rows_);
}

void Shadow::put(int row, int column, std::string_view text, Attribute attribute)
{
    draw(row, column, text, attribute, false);
}

void Shadow::putLine(int row, int column, std::string_view text, Attribute attribute)
{
    draw(row, column, text, attribute, true);
}

void Shadow::clearWindow()
{
    vr_display_clear_window_32(window_);
    fill(' ');
}

void Shadow::forget()
{
    fill('\0');
}

void Shadow::draw(int row, int column, std::string_view text, Attribute attribute, bool eraseRest)
{
    if (!window_->shows(row))
        return;
    std::string shown(text.substr(0, columns_ - column + 1));
    std::ranges::replace_if(shown, isControl, ' ');

    Row& known = (*rows_)[row - window_->virtualRow];
    Row wanted = known;
    const auto end =
        std::transform(shown.begin(), shown.end(), wanted.begin() + column - 1, [attribute](char character) {
            return Place{character, attribute};
        });
    if (eraseRest)
        std::fill(end, wanted.end(), Place{' ', Attribute::normal});
    if (wanted == known)
        return;
    known = wanted;
    showAt(window_, attribute, row, column, eraseRest ? vt100::kEraseRest + shown : shown);
}

void Shadow::fill(char character)
{
    for (Row& row : *rows_)
        row.fill({character, Attribute::normal});
}

} // namespace korva::menus
