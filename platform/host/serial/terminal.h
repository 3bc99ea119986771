/// A terminal's buffers and line discipline. Nothing here waits: the descriptors of "terminal_stream.h" do.
#pragma once

#include "os/tty.h"
#include "platform/host/kernel/scheduler.h"
#include "platform/host/serial/terminals.h"

#include <cerrno>
#include <span>

namespace host {

/// What a terminal is wired to. These are called in tasks and at interrupt level, and must not wait.
class Line {
public:
    virtual ~Line() = default;

    /// Returns how much it took. When it can take more, it calls `Terminal::transmit`.
    virtual std::size_t send(std::string_view bytes) = 0;
    /// `Terminal::receive` refused something, and would now take more.
    virtual void resume() {}
    /// What was held back for lack of room is not wanted any more.
    virtual void dropHeldInput() {}
    /// The first descriptor was opened, or the last one closed.
    virtual void setInUse(bool /*inUse*/) {}
    /// A task waits for input, or looks for some and finds none.
    virtual void inputWanted(bool /*waits*/) {}
    /// Whether a person or a peer is there, whose time is the wall clock's.
    [[nodiscard]] virtual bool leadsOutside() const { return false; }
    /// Somebody asks whether the output has gone: what the line has yet to take, it takes now if it can.
    virtual void handOver() {}
};

class Terminal {
public:
    virtual ~Terminal() = default;

    // The line's side

    /// Without a line, output is dropped.
    void attach(Line* line);
    [[nodiscard]] Line* line() const { return line_; }
    /// Returns how much there was room for. The hooks run at interrupt level, whoever calls.
    virtual std::size_t receive(std::string_view bytes);
    /// Offers the line what waits to be sent.
    void transmit();
    /// For good.
    void hangUp();

    // The descriptors' side

    void open(bool forReading);
    void close(bool forReading);
    [[nodiscard]] bool hungUp() const { return hungUp_; }
    /// Grows whenever the waiting calls are cancelled.
    [[nodiscard]] unsigned cancellations() const { return cancellations_; }
    [[nodiscard]] bool readable() const { return ready_ > 0; }
    std::size_t takeInput(std::span<std::uint8_t> buffer);
    /// Returns how much there was room for.
    std::size_t putOutput(std::string_view bytes);
    virtual int ioctl(int request, std::intptr_t argument);

    [[nodiscard]] int options() const { return options_; }
    void setOptions(int options);
    void setKeyHook(KeyHook hook);
    [[nodiscard]] std::size_t unsent() const { return output_.size(); }

    WaitQueue readers{"terminal input"};
    WaitQueue writers{"terminal output"};

protected:
    virtual std::size_t send(std::string_view bytes);
    virtual void setInUse(bool inUse);

    void flushInput();
    virtual void flushOutput();
    /// Before telling what is left to send, as a UART's queue drains while nobody looks.
    void offerOutput();
    [[nodiscard]] bool hasReader() const { return readingDescriptors_ > 0; }
    [[nodiscard]] int baudRate() const { return baudRate_; }

private:
    static constexpr std::size_t kLeastBufferSize = 16 * 1024;

    [[nodiscard]] bool has(int option) const { return (options_ & option) != 0; }
    /// As many as there is room for. Returns how many.
    std::size_t receiveKeys(std::string_view keys);
    /// The keys up to the first that is more than input, as one run. The protocol hook still sees each one first;
    /// should it change the options, that counts from the next run on.
    std::size_t receivePlainKeys(std::string_view keys);
    /// Whether the key, once past the protocol hook, only joins the input: so that raw input takes no detour.
    [[nodiscard]] bool passesUnchanged(char key) const;
    /// After the protocol hook.
    void receiveKey(char key);
    void edit(char key);
    void rubOut();
    void echo(char key);
    void queueOutput(std::string_view bytes);
    void resumeLine();

    Line* line_ = nullptr;
    int options_ = os::kOptRaw;
    int baudRate_ = 9600;
    int descriptors_ = 0;
    int readingDescriptors_ = 0;
    bool hungUp_ = false;
    unsigned cancellations_ = 0;

    std::string input_;
    std::size_t ready_ = 0; ///< What can be read. The rest of the input is the line being typed.
    std::size_t inputCapacity_ = kLeastBufferSize;
    bool afterCarriageReturn_ = false;
    bool refusedInput_ = false;

    std::string output_;
    std::size_t outputCapacity_ = kLeastBufferSize;
    bool stopped_ = false; ///< By XOFF.
    bool transmitting_ = false;

    std::shared_ptr<KeyHook> keyHook_;
    os::ProtocolHook protocolHook_ = nullptr;
    int protocolArgument_ = 0;
};

/// Answers a request whose argument points at room for a `T`.
template <typename T>
int answer(std::intptr_t argument, const T& value)
{
    if (argument == 0)
        return fail(EINVAL);
    *reinterpret_cast<T*>(argument) = value;
    return os::kOk;
}

} // namespace host
