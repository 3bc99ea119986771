/*
 * Turns captured items into coloured terminal text. For each item, show() first sets the video for
 * its direction, then appends a character or an event, and ends the line once it is wide enough.
 * The text gathers in one member string that show() hands over when it returns, while the column,
 * the direction and the background colour carry over, so a batch may stop in mid-line and the next
 * one continues it. Whatever appends text must keep the column in step.
 */
#include "monitor/diagnostics/line_display.h"

#include "foundation/support/text.h"

#include <utility>

namespace korva::scope {
namespace {

constexpr const char* kNormalVideo = "\x1b[0m";
constexpr const char* kInverseVideo = "\x1b[7m";
constexpr const char* kRed = "\x1b[41m";
constexpr const char* kGreen = "\x1b[42m";
constexpr const char* kYellow = "\x1b[43m";
constexpr const char* kBlue = "\x1b[44m";
constexpr const char* kMagenta = "\x1b[45m";
constexpr const char* kCyan = "\x1b[46m";
// Resets the background alone, so the inverse video of sent data survives. Code 0 would end both.
constexpr const char* kDefaultBackground = "\x1b[49m";

// An item takes two hex digits and a space, a character and two spaces, or a three-character
// marker. A width of 25 items is thus 75 columns.
constexpr int kColumnsPerItem = 3;
// Negative, so that it cannot be taken for the width of a label.
constexpr int kEndsTheLine = -1;
/// The value of a debug event that only ends the line.
constexpr std::uint8_t kLineEndValue = 255;

// The order is the precedence: a character with both an overflow and a parity error shows only "OF
// ". Each marker must be as wide as kColumnsPerItem.
constexpr std::pair<Item, const char*> kErrorMarkers[] = {
    {os::kOverflowError, "OF "}, {os::kOverrunError, "OV "},  {os::kParityError, "PA "},
    {os::kFramingError, "FR "},  {os::kBreakDetected, "BR "},
};

struct EventStyle {
    os::DriverEvent kind;
    const char* colour;
    const char* label;
    int digits; ///< Of the value, at least; 0 leaves it out.
};

constexpr EventStyle kEventStyles[] = {
    {os::DriverEvent::dcdTimerStarted, kBlue, "DSTR", 1},    {os::DriverEvent::dcdTimerCancelled, kYellow, "DCAN", 1},
    {os::DriverEvent::dcdTimerExpired, kMagenta, "DEXP", 0}, {os::DriverEvent::location, kCyan, "EVT:", 2},
    {os::DriverEvent::rtsTimerStarted, kBlue, "RSTR", 1},    {os::DriverEvent::rtsTimerCancelled, kYellow, "RCAN", 1},
    {os::DriverEvent::rtsTimerExpired, kMagenta, "REXP", 0}, {os::DriverEvent::debug, kRed, "DBG", 1},
};
constexpr EventStyle kUnknownEvent = {{}, kRed, "UNK", 1};

bool isPrintable(std::uint8_t byte)
{
    return byte >= ' ' && byte <= '~';
}

const EventStyle& styleOf(os::DriverEvent kind)
{
    for (const EventStyle& style : kEventStyles)
        if (style.kind == kind)
            return style;
    return kUnknownEvent;
}

/// Adds the event, in its colour, to the text. Returns its width.
int driverEventHandler(Item item, std::string& text)
{
    const auto kind = static_cast<os::DriverEvent>(item & os::kDriverEventMask);
    const auto value = static_cast<std::uint8_t>(item);
    if (kind == os::DriverEvent::debug && value == kLineEndValue)
        return kEndsTheLine;

    const char* colour = nullptr;
    std::string label;
    if (kind == os::DriverEvent::lineChange) {
        // One bit of the value holds the state, and the other bits are the letter of the line: 'D'
        // with the bit set gives "[D:ON]".
        const bool on = (value & os::kLineOn) != 0;
        colour = on ? kGreen : kRed;
        label = formatted("[%c:%s]", value & ~os::kLineOn, on ? "ON" : "OFF");
    } else {
        const EventStyle& style = styleOf(kind);
        colour = style.colour;
        // The digits are a minimum width padded with zeros, so the value 5 gives "[EVT:05]" for a
        // location but "[DSTR5]" for a started timer.
        label =
            style.digits > 0 ? formatted("[%s%0*d]", style.label, style.digits, value) : formatted("[%s]", style.label);
    }
    // The colour code and the bell take up no column, so the width returned is that of the label
    // alone.
    text += colour + label + (kind == os::DriverEvent::location ? "\a" : "");
    return static_cast<int>(label.size());
}

std::string htoa(std::uint8_t byte)
{
    return formatted("%02X ", byte);
}

} // namespace

void info(const Settings& settings)
{
    for (const char* line :
         {"Serial Analyzer Information", "\n  Ctrl-C to exit\n", "  Output Stream Legend", "    BR  Break Detected",
          "    FR  Frame Error Detected", "    PA  Parity Error Detected", "    OV  Overrun Detected", ""})
        os::puts(line);
    os::printf("%sTx data is inverted video%s. Rx data is normal video\n\n", kInverseVideo, kNormalVideo);
    if (!settings.driverEvents)
        return;
    os::puts("Driver Events:\n"
             "Timer start:  DCD:[DSTRn]   RTS:[RSTRn]\n"
             "Timer cancel: DCD:[DCANn]   RTS:[RCANn]\n"
             "Timer expire: DCD:[DEXP]    RTS:[REXP]\n"
             "Driver Events: [EVT:n]\n"
             " - where 'n' is the event source location, see User's Guide\n"
             "Discarded byte:  [$xx]\n"
             "\n"
             "Line Events:\n"
             "DCD On/Off:  [D:ON],[D:OFF] - When DCD Enabled\n"
             "DCD On/Off*: [d:ON],[d:OFF] - When DCD Disabled\n"
             "DCD On/Off*: [p:ON],[p:OFF] - When DCD Delta missed\n"
             "CTS On/Off:  [C:ON],[C:OFF]*\n"
             "DSR On/Off*: [S:ON],[S:OFF]\n"
             "RTS On/Off:  [R:ON],[R:OFF]\n"
             "  * Native ports only\n");
}

std::string Display::show(std::span<const Item> items)
{
    for (const Item item : items) {
        const bool event = (item & os::kDriverEvent) != 0;
        // Hidden events are skipped before the turn, so they neither switch the video nor break a
        // line.
        if (event && !settings_.driverEvents)
            continue;
        turnTo((item & kReceived) != 0);
        if (event)
            showEvent(item);
        else
            showCharacter(item);
        // Tested after the item is added, so a wide event may run past the limit: from column 72,
        // "[EVT:05]" ends at 80 where the limit is 75.
        if (column_ >= settings_.width * kColumnsPerItem)
            endLine();
    }
    return std::exchange(text_, {});
}

std::string Display::overflowNotice()
{
    constexpr const char* kNotice = "SA Buffer Overflow - data lost. Increase console baud rate.";
    column_ = 0;
    // Before the first item the direction is unset, which does not equal false, so the notice
    // takes the path for received data. After sent data it must switch back to inverse video
    // itself, because turnTo() emits nothing while the direction stays the same.
    if (receiving_ == false)
        return formatted("\n\n%s*%s*%s\n\n", kNormalVideo, kNotice, kInverseVideo);
    restoreBackground();
    return std::exchange(text_, {}) + formatted("\n\n+%s+\n\n", kNotice);
}

const char* Display::end()
{
    return kNormalVideo;
}

void Display::turnTo(bool received)
{
    // The unset direction differs from both values, so the first item always emits its video code.
    if (std::exchange(receiving_, received) == received)
        return;
    restoreBackground();
    text_ += received ? kNormalVideo : kInverseVideo;
    if (column_ > 0 && (received ? settings_.newLineAtReceived : settings_.newLineAtSent))
        endLine();
}

void Display::showEvent(Item item)
{
    // Both forms of the label are five columns wide, such as "[$A ]" and "[$41]".
    if ((item & os::kDiscarded) != 0) {
        const auto byte = static_cast<std::uint8_t>(item);
        const std::string label =
            settings_.ascii && isPrintable(byte) ? formatted("[$%c ]", byte) : formatted("[$%02x]", byte);
        restoreBackground();
        text_ += label;
        // By the time the width is tested, the handler has already appended its text.
        column_ += static_cast<int>(label.size());
    } else if (const int width = driverEventHandler(item, text_); width == kEndsTheLine) {
        endLine();
    } else {
        // The colour stays on until something plain or a line end follows; a further event simply
        // replaces it.
        coloured_ = true;
        column_ += width;
    }
}

void Display::showCharacter(Item item)
{
    restoreBackground();
    column_ += kColumnsPerItem;
    // The first error found replaces the byte, which is then not shown. The column was already
    // advanced, as a marker is as wide as a byte.
    for (const auto& [error, marker] : kErrorMarkers) {
        if ((item & error) != 0) {
            text_ += marker;
            return;
        }
    }
    const auto byte = static_cast<std::uint8_t>(item);
    text_ += settings_.ascii && isPrintable(byte) ? formatted("%c  ", byte) : htoa(byte);
}

void Display::restoreBackground()
{
    if (std::exchange(coloured_, false))
        text_ += kDefaultBackground;
}

void Display::endLine()
{
    // Must come before the line break, or the colour could run on into the next line.
    restoreBackground();
    text_ += "\r\n";
    column_ = 0;
}

} // namespace korva::scope
