/// What the kernel shell and the network stack need of terminals.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace host {

class Terminal;

/// Sees each key as it arrives, at interrupt level, while the terminal has `os::kOptAbort`; before it is echoed or
/// edited, and also while nobody reads. A line end is one '\n'. Returns true to consume the key.
using KeyHook = std::function<bool(char key)>;
/// One for each terminal; an empty hook removes it. False when the descriptor is no terminal's.
bool setKeyHook(int fd, KeyHook hook);

/// The far end of a new pseudo terminal, whose options start as `os::kOptRaw`. Nothing here waits, so it may be used at
/// interrupt level.
class RemoteTerminal {
public:
    /// `changed` is called when there is output to take, or room for input again. It may run in any task or at
    /// interrupt level, and should only wake whoever serves the connection.
    explicit RemoteTerminal(std::function<void()> changed);
    /// Hangs up and closes the descriptor, whose number may then be used again: let the session end first.
    ~RemoteTerminal();

    /// The descriptor for the module, open for reading and writing; negative when none was free.
    [[nodiscard]] int fd() const;
    /// Returns how much the terminal took. Offer the rest again after `changed`.
    std::size_t input(std::string_view keys);
    /// What the module has written. It stays until it is `consume`d, and writers wait when too much does.
    [[nodiscard]] std::string_view output() const;
    void consume(std::size_t length);
    /// From now on the module's reads, writes and selects fail, those that wait included.
    void hangUp();

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// Says that the board waits for somebody outside: for the next second, time does not jump. Terminals see to this
/// themselves. Whatever else waits for a peer with a time-out calls it at least that often.
void expectPeer();

} // namespace host
