/*
 * Keeps a field's text and its mask while keys change them. Every edit takes out one character for
 * each one it puts in, so the length never changes and the field cannot overflow.
 */
#include "menus/windows/edit_buffer.h"

#include <algorithm>

namespace korva::menus {

EditBuffer::EditBuffer(std::string start, int width, bool leftJustified)
    : text_(std::move(start)), mask_(width, ' '), width_(width),
      lastPosition_(std::clamp(static_cast<int>(text_.size()), 1, width) - 1), leftJustified_(leftJustified),
      cursor_(leftJustified ? 0 : lastPosition_)
{
    text_.resize(std::max(text_.size(), mask_.size()), ' ');
}

std::string_view EditBuffer::shown(bool echo) const
{
    return std::string_view(echo ? text_ : mask_).substr(0, width_);
}

void EditBuffer::moveTo(int position)
{
    cursor_ = std::clamp(position, 0, lastPosition_);
}

void EditBuffer::shift(int removeAt, int insertAt, char character)
{
    text_.erase(removeAt, 1);
    // `insertAt` counts in the text after the removal.
    text_.insert(insertAt, 1, character);
}

void EditBuffer::put_key_to_buffer(char key, bool overtype)
{
    mask_[cursor_] = '*';
    if (overtype) {
        text_[cursor_] = key;
        moveTo(cursor_ + 1);
    } else if (leftJustified_ && text_[width_ - 1] == ' ') {
        shift(width_ - 1, cursor_, key);
        moveTo(cursor_ + 1);
    } else if (!leftJustified_ && text_[0] == ' ' && cursor_ > 0) {
        // With "   12" and the cursor on the last place, a 3 gives "  123"; the cursor stays put.
        shift(0, cursor_, key);
    }
}

void EditBuffer::remove_char(bool backspace)
{
    if (cursor_ > 0)
        mask_[cursor_ - 1] = ' ';
    if (!leftJustified_) {
        // Backspace takes the character under the cursor, delete the one to its right, and a blank
        // enters on the left.
        if (cursor_ > 0)
            shift(backspace ? cursor_ : std::min(cursor_ + 1, width_ - 1), 0, ' ');
    } else if (!backspace) {
        shift(cursor_, width_ - 1, ' ');
    } else if (cursor_ > 0) {
        // In "abc" with the cursor on the c, backspace removes the b and leaves the cursor on the
        // c.
        shift(--cursor_, width_ - 1, ' ');
    }
}

} // namespace korva::menus
