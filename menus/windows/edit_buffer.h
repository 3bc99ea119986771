#pragma once

#include <string>
#include <string_view>

namespace korva::menus {

/// The text of a field while it is edited. A left-justified field grows to the right of the cursor, another to its
/// left.
class EditBuffer {
public:
    EditBuffer(std::string start, int width, bool leftJustified);

    [[nodiscard]] const std::string& text() const { return text_; }
    /// What the field shows: the text, or an asterisk for each key.
    [[nodiscard]] std::string_view shown(bool echo) const;
    [[nodiscard]] int cursor() const { return cursor_; }

    void blank() { text_.assign(text_.size(), ' '); }
    /// Stays within the field.
    void moveTo(int position);
    void put_key_to_buffer(char key, bool overtype);
    void remove_char(bool backspace);

private:
    /// Takes a character out of the field and puts another in, which moves those in between.
    void shift(int removeAt, int insertAt, char character);

    std::string text_;
    std::string mask_;
    int width_;
    int lastPosition_;
    bool leftJustified_;
    int cursor_;
};

} // namespace korva::menus
