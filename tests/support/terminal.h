/// The peer at the far end of a serial port, of the console or of a network session.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace korva::test {

/// While it exists, the port has carrier and CTS, and what the module writes there is collected. Waiting is in
/// virtual time.
class Peer {
public:
    /// On "/tyCo/N". Port 0 becomes the console, in place of the one that `takeConsoleOutput` reads.
    explicit Peer(int port);
    /// On a new pseudo terminal, as a network session has.
    static Peer remote();
    ~Peer();

    /// The module's descriptor of a remote peer's terminal.
    [[nodiscard]] int fd() const;

    /// What the terminal has no room for yet follows by itself.
    void type(std::string_view keys);
    /// The same after a time, for keys that a call in the test's own task waits for.
    void typeAfter(int ticks, std::string_view keys);
    /// What has come since it was last taken.
    std::string take();
    /// Waits for the text, and takes everything up to its end. When it does not come, the test fails.
    std::string expect(std::string_view text, int timeoutTicks = 60'000);

    /// Of a serial port.
    void setCarrier(bool present);
    /// A remote peer's terminal fails from now on; a serial port loses its carrier and its peer.
    void hangUp();

private:
    struct State;
    explicit Peer(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

/// Gives the ports 0 to 7 their devices. Whatever needs them here does that by itself.
void fitMainBoardPorts();
/// Fits the expansion card with all its ports, and an FPGA of that version.
void fitExpansionCard(int fpgaMajor = 2, int fpgaMinor = 1);
void fitLoopBackPlug(int port);
/// Joins the two HDLC ports of the main board (0) or of the expansion card (1).
void fitHdlcCable(int board);

} // namespace korva::test
