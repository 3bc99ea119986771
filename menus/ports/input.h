/// The input side of a port, which belongs to its master.
#pragma once

#include "menus/ports/line.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace korva::menus {

// The results of reading, beside a key.
constexpr int kNoKey = -1;
constexpr int kReadError = -2;
constexpr int kLineGone = -4;

class vr_port_block {
public:
    explicit vr_port_block(const vr_port_record& record) : line_(record) {}

    /// A network port waits for a caller.
    bool open();
    void close() { line_.close(); }
    /// Applies the line's configuration, and forgets what was typed ahead.
    void configure();
    void clear() { typedAhead_.clear(); }
    /// Forgets what was typed ahead, also what the driver still holds.
    void discardTypedAhead();
    [[nodiscard]] const Line& line() const { return line_; }

    /// Waits a tenth of a second at most. An escape sequence is read as one cursor key.
    int readKey();
    /// The same for a port without a session, whose terminal may still be set to the boot monitor's speed.
    int readFirstKey();

    /// The oldest key gives way when there is no more room.
    void keep(int key);
    std::optional<int> takeKept();

    /// For a window that has the port raw.
    int rawRead(std::uint8_t* buffer, int count);
    int control(int command, void* data);

    // Written by the output filter.
    bool raw = false;
    bool marked = false;

private:
    /// The byte, or the driver's error.
    int readByte();
    int keyFor(int byte);
    int serial_character_check(int character);
    void setReadTimeout(int ticks);
    void askForConfiguredSpeed();

    Line line_;
    std::deque<std::uint8_t> typedAhead_;
};

} // namespace korva::menus
