/// A port's line on descriptors of the host. Neither direction loses a byte: the faster side is made to wait.
#pragma once

#include "platform/host/serial/port.h"

namespace host {

class HostLine : public Line {
public:
    /// The descriptors may be one and the same. Writing must not block; reading is only done when there is input.
    HostLine(SerialPort& port, int inputFd, int outputFd) : port_(port), inputFd_(inputFd), outputFd_(outputFd) {}

    /// Blocks the host thread until the port's output is written, or the far end stops taking it.
    void drain();

    std::size_t send(std::string_view bytes) override;
    void handOver() override;
    void resume() override;
    void dropHeldInput() override;
    [[nodiscard]] bool leadsOutside() const override { return true; }

protected:
    /// Sees what was read, before the port does.
    virtual void arrived(std::string_view /*bytes*/) {}
    /// Nothing more can be read, and the line has stopped listening.
    virtual void inputEnded() {}

    void listen(bool listening);
    /// Keeps the input from the port, without ceasing to read it.
    void holdInput(bool holding);
    /// False when there was nothing to read.
    bool readInput();

    SerialPort& port_;

private:
    void serve(int fd, short events);
    void transmitNow();
    void handOverNow();
    void deliver();
    void updateWatches();

    int inputFd_;
    int outputFd_;
    bool listening_ = false;
    bool holding_ = false;
    bool outputBlocked_ = false;
    bool outputWanted_ = false;
    bool serving_ = false;
    short watchedInput_ = 0;
    short watchedOutput_ = 0;
    std::string held_;
    Alarm nextTick_; ///< For output that answers nothing.
};

/// The far end is whoever has the pseudo terminal open. Closing it, or setting its speed to 0, drops the carrier.
std::unique_ptr<HostLine> makePseudoTerminalLine(SerialPort& port, int master);
/// Makes the slave side raw and empty, and leaves it closed.
void resetPseudoTerminal(int master);

struct ConsoleOptions;
std::unique_ptr<HostLine> makeConsoleLine(SerialPort& port, ConsoleOptions options);

} // namespace host
