/// How the line analyzer shows what it has captured.
#pragma once

#include "os/serial.h"

#include <optional>
#include <span>
#include <string>

namespace korva::scope {

/// A `CharacterEvent`, with this bit when it is the receiver's.
using Item = os::CharacterEvent;
constexpr Item kReceived = 0x4000;

struct Settings {
    int width = 25; ///< In items.
    bool ascii = false;
    bool driverEvents = false;
    bool newLineAtSent = false;
    bool newLineAtReceived = false;
};

/// Prints the legend.
void info(const Settings& settings);

/// Turns items into terminal output. It remembers the column, the video and the background between calls.
class Display {
public:
    explicit Display(const Settings& settings) : settings_(settings) {}

    std::string show(std::span<const Item> items);
    std::string overflowNotice();
    /// Leaves the terminal as it was found.
    static const char* end();

private:
    void turnTo(bool received);
    void showEvent(Item item);
    void showCharacter(Item item);
    void restoreBackground();
    void endLine();

    Settings settings_;
    std::string text_;
    int column_ = 0;
    std::optional<bool> receiving_;
    bool coloured_ = false;
};

} // namespace korva::scope
