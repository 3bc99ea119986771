#include "tests/support/terminal.h"

#include "platform/host/serial/expansion_card.h"
#include "platform/host/serial/hdlc.h"
#include "platform/host/serial/port.h"
#include "platform/host/serial/terminal_stream.h"
#include "tests/support/kernel.h"

#include <gtest/gtest.h>

#include <list>

namespace korva::test {

void fitMainBoardPorts()
{
    for (int port = 0; port < os::kFirstExpansionPort; ++port)
        host::addSerialDevice(port);
}

struct Peer::State : host::Line {
    host::Terminal* terminal = nullptr;
    host::SerialPort* port = nullptr;
    std::shared_ptr<host::Terminal> pseudoTerminal;
    int fd = os::kError;
    std::string typed;
    std::string seen;
    std::list<host::Alarm> later;

    std::size_t send(std::string_view bytes) override
    {
        seen += bytes;
        return bytes.size();
    }
    void resume() override { deliver(); }
    void dropHeldInput() override { typed.clear(); }

    void deliver()
    {
        const std::string keys = std::exchange(typed, {});
        typed = keys.substr(terminal->receive(keys));
    }
};

Peer::Peer(std::unique_ptr<State> state) : state_(std::move(state))
{
    state_->terminal->attach(state_.get());
}

Peer::Peer(int port) : state_(std::make_unique<State>())
{
    fitMainBoardPorts();
    state_->terminal = state_->port = &host::serialPort(port);
    state_->terminal->attach(state_.get());
    if (port == 0)
        host::openConsole();
    setCarrier(true);
}

Peer Peer::remote()
{
    auto state = std::make_unique<State>();
    state->pseudoTerminal = std::make_shared<host::Terminal>();
    state->terminal = state->pseudoTerminal.get();
    state->fd = host::addDescriptor(host::openTerminal(state->pseudoTerminal, os::kReadWrite));
    return Peer(std::move(state));
}

Peer::~Peer()
{
    hangUp();
}

int Peer::fd() const
{
    return state_->fd;
}

void Peer::type(std::string_view keys)
{
    state_->typed += keys;
    state_->deliver();
    host::schedulingPoint();
}

void Peer::typeAfter(int ticks, std::string_view keys)
{
    state_->later.emplace_back().start(ticks, [state = state_.get(), keys = std::string(keys)] {
        state->typed += keys;
        state->deliver();
    });
}

std::string Peer::take()
{
    return std::exchange(state_->seen, {});
}

std::string Peer::expect(std::string_view text, int timeoutTicks)
{
    std::string& seen = state_->seen;
    if (!test::eventually([&] { return seen.find(text) != std::string::npos; }, timeoutTicks)) {
        ADD_FAILURE() << "expected \"" << text << "\", but the terminal shows:\n" << seen;
        return take();
    }
    std::string shown = seen.substr(0, seen.find(text) + text.size());
    seen.erase(0, shown.size());
    return shown;
}

void Peer::setCarrier(bool present)
{
    state_->port->setFarEnd(true, present);
    host::schedulingPoint();
}

void Peer::hangUp()
{
    if (state_->terminal->line() != state_.get())
        return;
    state_->terminal->attach(nullptr);
    if (state_->port)
        state_->port->setFarEnd(false, false);
    else
        state_->terminal->hangUp();
    host::schedulingPoint();
}

void fitExpansionCard(int fpgaMajor, int fpgaMinor)
{
    for (int port = 0; port < os::kSerialPorts; ++port)
        host::addSerialDevice(port);
    host::setExpansionFpga({static_cast<std::uint8_t>(fpgaMajor), static_cast<std::uint8_t>(fpgaMinor)});
}

void fitLoopBackPlug(int port)
{
    fitMainBoardPorts();
    host::serialPort(port).fitPlug();
}

void fitHdlcCable(int board)
{
    host::fitHdlcCable(board);
}

} // namespace korva::test
