#include "os/ssh_ports.h"
#include "platform/host/serial/terminal_stream.h"

namespace host {
namespace {

/// Beyond this the module's writers wait. Kept to what a paced session sends in a few tenths of a second, so that
/// the answer to a key typed behind a long listing is not held up for longer.
constexpr std::size_t kMostUncollected = 4 * 1024;

} // namespace

struct RemoteTerminal::State : Line {
    std::function<void()> changed;
    std::shared_ptr<Terminal> terminal = std::make_shared<Terminal>();
    std::shared_ptr<Stream> stream = openTerminal(terminal, os::kReadWrite);
    int fd = addDescriptor(stream);
    std::string output;

    std::size_t send(std::string_view bytes) override
    {
        bytes = bytes.substr(0, kMostUncollected - output.size());
        output += bytes;
        if (!bytes.empty())
            changed();
        return bytes.size();
    }
    void resume() override { changed(); }
    void dropHeldInput() override { changed(); }
    void inputWanted(bool /*waits*/) override { expectPeer(); }
    [[nodiscard]] bool leadsOutside() const override { return true; }
};

RemoteTerminal::RemoteTerminal(std::function<void()> changed) : state_(std::make_unique<State>())
{
    state_->changed = std::move(changed);
    state_->terminal->attach(state_.get());
}

RemoteTerminal::~RemoteTerminal()
{
    state_->terminal->attach(nullptr);
    hangUp();
    if (streamOf(state_->fd) == state_->stream)
        os::close(state_->fd);
}

int RemoteTerminal::fd() const
{
    return state_->fd;
}

std::size_t RemoteTerminal::input(std::string_view keys)
{
    return state_->terminal->receive(keys);
}

std::string_view RemoteTerminal::output() const
{
    return state_->output;
}

void RemoteTerminal::consume(std::size_t length)
{
    state_->output.erase(0, length);
    state_->terminal->transmit();
}

void RemoteTerminal::hangUp()
{
    state_->terminal->hangUp();
}

void expectPeer()
{
    followWallClockFor(kTicksPerSecond);
}

} // namespace host

os::MsgQId os::tioInfoMsgQ()
{
    constexpr int kMostAnnouncements = 20;
    static MsgQId queue = MsgQId::none;
    taskLock();
    if (queue == MsgQId::none)
        queue = msgQCreate(kMostAnnouncements, kTioInfoMsgSize, Queueing::fifo);
    taskUnlock();
    return queue;
}
