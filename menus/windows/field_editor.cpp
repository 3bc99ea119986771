/*
 * Lets the user edit one field and returns the key that ended it. `vr_get_field_actual` checks the
 * place and the format, then hands over to `choose` for a table of texts or to `edit` for anything
 * typed. Both put their own key list in the screen's slot and put the old list back before they
 * return. The caller's value is written only after Enter, so any other key leaves it as it was.
 */
#include "foundation/support/text.h"
#include "menus/windows/edit_buffer.h"
#include "menus/windows/field_format.h"
#include "menus/windows/input.h"

namespace korva {

using namespace menus;

namespace {

constexpr int kOvertypeKey = key::control('K');
constexpr int kInsertKey = key::control('I');
constexpr int kDeleteKey = key::control('D');
constexpr int kMostChoices = 19;
constexpr std::uint32_t kOutsideWindowTicks = 5000;

// The empty label keeps Escape off the key lines while its entry stays in the list.
constexpr vr_key_entry toggle_edit_keys[] = {{key::escape, ""}, {' ', Text::keySpaceBar, 0}, {}};
// Each of the two typing lists names the key that leads to the other mode.
constexpr vr_key_entry insert_edit_keys[] = {
    {key::escape, ""}, {key::first, Text::keyBegin}, {key::last, Text::keyEnd}, {kOvertypeKey, Text::keyOvertype}, {}};
constexpr vr_key_entry kover_edit_keys[] = {
    {key::escape, ""}, {key::first, Text::keyBegin}, {key::last, Text::keyEnd}, {kInsertKey, Text::keyInsert}, {}};

bool isPrintable(int key)
{
    return key >= ' ' && key != key::del && !key::isCursor(key);
}

/// A field's place in its window.
struct Field {
    vr_wcb* window;
    bool echo;
    Attribute attribute;
    int row;
    int column;
    // Saved when the field is made, before `offer` replaces the list. `kNoKeys` stands in for a
    // missing list because null would mean "keep what is there" and leave the editing keys on
    // show.
    const vr_key_entry* screenKeys = window->keyList(KeySlot::screen) ? window->keyList(KeySlot::screen) : kNoKeys;

    void write(Attribute look, int offset, std::string_view text) const
    {
        // The dialog line is a fixed row of the terminal, outside the window's own numbering.
        if (row == kOnDialogLine)
            writeAt(window, look, kDialogRow, column + offset, text);
        else
            showAt(window, look, row, column + offset, text);
    }

    void offer(const vr_key_entry* keys) const
    {
        // The login screen has no key lines.
        if (window->login)
            vr_display_active_keys_32(window, KeySlot::screen, keys);
    }

    [[nodiscard]] bool isActive(int key) const { return vr_search_active_keys_32(window, KeySlot::all, key) != 0; }
};

int choose(const Field& field, std::int32_t* value, const char* const* choices)
{
    int count = 0;
    // Stops at 20 entries, so a table without its closing null is not read any further.
    while (choices && count <= kMostChoices && choices[count])
        ++count;
    // An empty or missing table fails here as well, since no index is below a count of 0.
    if (count > kMostChoices || *value < 0 || *value >= count)
        return kBadField;

    field.offer(toggle_edit_keys);
    for (int index = *value;;) {
        field.write(field.attribute, 0, choices[index]);
        const int key = vr_get_key_timeout_32(field.window, kNoTimeLimit);
        if (key == ' ') {
            // With three choices, the space bar leads from index 2 back to 0.
            index = (index + 1) % count;
        } else if (key == key::enter || key == key::escape || key == key::logOut || key::isCursor(key) ||
                   field.isActive(key)) {
            // Until Enter only the local index moves, so the other ending keys discard the choice.
            if (key == key::enter)
                *value = index;
            field.offer(field.screenKeys);
            return key;
        }
    }
}

int display_getkey(const Field& field, const EditBuffer& buffer)
{
    field.write(field.attribute, 0, buffer.shown(field.echo));
    // The empty text merely puts the terminal's cursor in place, as drawing the field has left it
    // at the end.
    field.write(Attribute::normal, buffer.cursor(), "");
    return vr_get_key_timeout_32(field.window, kNoTimeLimit);
}

/// False for a key that ends the editing.
bool applyKey(const Field& field, EditBuffer& buffer, bool& overtype, int key)
{
    if (key == kOvertypeKey || key == kInsertKey) {
        overtype = key == kOvertypeKey;
        field.offer(overtype ? kover_edit_keys : insert_edit_keys);
    } else if (key == key::first || key == key::last) {
        // The maximum width is beyond the field's last place, and `moveTo` cuts it back.
        buffer.moveTo(key == key::first ? 0 : kMaxFieldWidth);
    } else if (key == key::left || key == key::right) {
        buffer.moveTo(buffer.cursor() + (key == key::left ? -1 : 1));
    } else if (key == key::backspace || key == kDeleteKey || key == key::del) {
        buffer.remove_char(key == key::backspace);
    } else if (isPrintable(key) && !field.isActive(key)) {
        buffer.put_key_to_buffer(static_cast<char>(key), overtype);
    } else {
        return false;
    }
    return true;
}

int edit(const Field& field, const FieldFormat& format, void* value)
{
    // Left-justified fields begin in overtype mode, others in insert mode.
    bool overtype = format.leftJustified();
    field.offer(overtype ? kover_edit_keys : insert_edit_keys);
    EditBuffer buffer(format.show(value), format.width, format.leftJustified());

    int key = display_getkey(field, buffer);
    // Enter as the very first key keeps the value without storing it again. Enter after any other
    // key, even a cursor movement, does store.
    const bool untouched = key == key::enter;
    // Typing at once replaces the old text, while a cursor or delete key first keeps it for
    // correction.
    if (isPrintable(key))
        buffer.blank();
    while (applyKey(field, buffer, overtype, key))
        key = display_getkey(field, buffer);

    // Takes the highlight off. This draws the real text, so it must not happen in a field without
    // echo.
    if (field.echo && field.attribute != Attribute::normal && (key == key::enter || key == key::escape))
        field.write(Attribute::normal, 0, buffer.shown(true));
    field.offer(field.screenKeys);
    // Keys other than Enter go to the caller with the typed text discarded.
    if (key != key::enter || untouched)
        return key;

    const int stored = format.store(buffer.text(), value);
    if (stored == kNumberOutOfRange)
        vr_printf_outofrange_msg(field.window);
    // Text that cannot be stored is reported as Escape, after a warning if the number was out of
    // range.
    return stored == 0 ? key::enter : key::escape;
}

} // namespace

int vr_get_field_actual(vr_wcb* window, bool echo, bool highlight, int row, int column, const char* format, void* value,
                        std::va_list arguments)
{
    // Row and column 0 mean that the field has no place, which is accepted only without echo.
    const bool placeless = row == 0 && column == 0;
    if (placeless && echo)
        return kBadField;
    // Checked before the format, so a hidden field gives its own result even when the format is
    // bad too.
    if (!placeless && row != kOnDialogLine && !window->shows(row)) {
        vr_display_dialog_line_32(window, text(Text::fieldOutsideWindow));
        pauseWindow(window, kOutsideWindowTicks);
        return kFieldOutsideWindow;
    }
    const auto parsed = FieldFormat::parse(format);
    if (!parsed || !value)
        return kBadField;

    const Field field{window, echo, highlight ? Attribute::reverse : Attribute::normal, row, column};
    // Only this conversion reads a further argument, the null-ended table, and its value must be a
    // 32-bit index.
    if (parsed->letter == 'T')
        return choose(field, static_cast<std::int32_t*>(value), va_arg(arguments, const char* const*));
    return edit(field, *parsed, value);
}

int vr_get_field_32(vr_wcb* window, bool echo, bool highlight, int row, int column, const char* format, void* value,
                    ...)
{
    std::va_list arguments;
    va_start(arguments, value);
    const int key = vr_get_field_actual(window, echo, highlight, row, column, format, value, arguments);
    va_end(arguments);
    return key;
}

int menus::askText(vr_wcb* window, bool echo, int row, int column, int width, std::string& answer)
{
    char typed[kMaxFieldWidth] = "";
    // A width of 20 makes the format "%-20s".
    const int key = vr_get_field_32(window, echo, false, row, column, formatted("%%-%ds", width).c_str(), typed);
    // Assigned whatever key ended the editing, so an earlier answer is lost and the caller has to
    // look at the key.
    answer = fieldText(typed);
    return key;
}

} // namespace korva
