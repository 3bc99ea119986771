#include "platform/host/serial/terminal_stream.h"

#include <algorithm>

namespace host {
namespace {

class TerminalStream : public Stream {
public:
    TerminalStream(std::shared_ptr<Terminal> terminal, int flags)
        : terminal_(std::move(terminal)), access_(flags & os::kAccessMask)
    {
        terminal_->open(access_ != os::kWriteOnly);
    }

    [[nodiscard]] Terminal& terminal() const { return *terminal_; }

    int read(std::span<std::uint8_t> buffer) override
    {
        if (access_ == os::kWriteOnly)
            return fail(EBADF);
        if (buffer.empty())
            return 0;
        if (select(os::kWaitForever) != 1)
            return os::kError;
        return static_cast<int>(terminal_->takeInput(buffer));
    }

    int write(std::span<const std::uint8_t> data) override
    {
        if (access_ == os::kReadOnly)
            return fail(EBADF);
        const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
        std::size_t written = 0;
        const unsigned call = terminal_->cancellations();
        while (!failed(call)) {
            const std::size_t taken = terminal_->putOutput(bytes.substr(written));
            written += taken;
            const bool stuck = taken == 0 && written < bytes.size() && !wait(terminal_->writers, os::kWaitForever);
            if (written == bytes.size() || stuck) {
                schedulingPoint();
                return static_cast<int>(written);
            }
        }
        return fail(EIO);
    }

    int select(int timeoutTicks) override
    {
        const auto deadline = uptime() + std::chrono::milliseconds(timeoutTicks);
        if (Line* line = terminal_->line(); line && !gone())
            line->inputWanted(timeoutTicks != os::kNoWait && !terminal_->readable());
        const unsigned call = terminal_->cancellations();
        while (!failed(call) && !terminal_->readable()) {
            if (!wait(terminal_->readers, timeoutTicks))
                return 0;
            if (timeoutTicks != os::kWaitForever) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - uptime());
                timeoutTicks = std::max(0, static_cast<int>(left.count()));
            }
        }
        return failed(call) ? fail(EIO) : 1;
    }

    int ioctl(int request, std::intptr_t argument) override { return terminal_->ioctl(request, argument); }

    int close() override
    {
        closed_ = true;
        terminal_->close(access_ != os::kWriteOnly);
        return os::kOk;
    }

private:
    [[nodiscard]] bool gone() const { return closed_ || terminal_->hungUp(); }
    /// For a call that began at that count of cancellations.
    [[nodiscard]] bool failed(unsigned call) const { return gone() || terminal_->cancellations() != call; }

    /// False after the time-out.
    bool wait(WaitQueue& queue, int timeoutTicks) const
    {
        const bool outside = terminal_->line() && terminal_->line()->leadsOutside();
        return (outside ? queue.waitForOutside(timeoutTicks) : queue.wait(timeoutTicks)) == WaitQueue::Wake::signalled;
    }

    std::shared_ptr<Terminal> terminal_;
    int access_;
    bool closed_ = false;
};

} // namespace

std::shared_ptr<Stream> openTerminal(std::shared_ptr<Terminal> terminal, int flags)
{
    return std::make_shared<TerminalStream>(std::move(terminal), flags);
}

bool setKeyHook(int fd, KeyHook hook)
{
    const auto stream = std::dynamic_pointer_cast<TerminalStream>(streamOf(fd));
    if (stream)
        stream->terminal().setKeyHook(std::move(hook));
    return stream != nullptr;
}

} // namespace host
