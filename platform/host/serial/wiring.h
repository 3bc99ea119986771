/// How the board's ports reach the outside: the console on this program's own terminal, the others on pseudo terminals.
///
/// The board's settings may fit loop-back plugs, which take the place of a port's pseudo terminal:
///
///     [loopback]
///     ports = COM2 COM8
///     hdlc = local expansion
#pragma once

#include <functional>
#include <map>

namespace host {

/// The host's side of the ports. Make it once at power-on, after `useBoardDirectory`, and fork for each start of the
/// module: whoever is attached then stays attached through a reset.
///
/// While it exists, the links dev/COM1... lead to the ports, and a terminal on standard input is raw. That is undone
/// when the process that made it destroys it, exits, or dies of a signal that it has no handler for.
class SerialWiring {
public:
    /// Throws `std::runtime_error`.
    SerialWiring();
    ~SerialWiring();
    SerialWiring(const SerialWiring&) = delete;
    SerialWiring& operator=(const SerialWiring&) = delete;

    /// The master side of each pseudo terminal, by port number.
    [[nodiscard]] const std::map<int, int>& masters() const { return masters_; }

private:
    std::map<int, int> masters_;
};

/// Gives the terminal back as it was found. May be called in a signal handler.
void restoreHostTerminal();

struct ConsoleOptions {
    bool pressCtrlE = false;        ///< Answer the installer's offer to stop.
    bool fast = false;              ///< Let time jump, but for when the module waits for a person or a peer.
    std::function<void()> powerOff; ///< Called at interrupt level for Ctrl-].
};

/// Creates the devices "/tyCo/N" that the settings say are fitted, with nothing but plugs attached, and makes
/// "/tyCo/0" the console. Call it once in each process that runs the module, before anything is printed.
void installSerialPorts();
/// After `installSerialPorts`: attaches the ports to the host.
void attachSerialPorts(const SerialWiring& wiring, ConsoleOptions options);
/// Hands the host what the ports have not sent yet, waiting a moment if need be. Call it before the process ends.
void drainSerialPorts();

/// The expansion card's FPGA image, in the board's directory. See `os::kFpgaVersionMarker`; without it, it is 2.1.
constexpr const char* kFpgaImageFile = "pmc-fpga.bin";

} // namespace host
