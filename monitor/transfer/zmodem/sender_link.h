/// The sender's end of the line: frames in and out through the caller's port functions.
#pragma once

#include "monitor/transfer/zmodem/frames.h"
#include "monitor/transfer/zmodem/sender.h"

namespace korva::zmodem {

// From which verbosity on these are logged.
enum class Detail : std::uint32_t { errors = 1, blocks = 2, frames = 3, characters = 4 };

class SenderLink : public FrameReader {
public:
    SenderLink(const ZmodemConfiguration& configuration, const ZmodemPortFunctions& functions);

    /// Sets the port's time-out, which `detach` puts back.
    [[nodiscard]] bool attach(void* port);
    void detach();

    /// Once a write has failed, every read gives `kPortFailed`. A time-out of 0 is the configuration's.
    int j697_zb_readline(std::uint32_t milliseconds);
    int j697_zb_zgethdr(std::uint32_t milliseconds = 0);
    /// Lets the next read give this character again.
    void unread(int character) { unread_ = character; }
    [[nodiscard]] bool inputWaits() const;
    void resetTransmitter();

    void j697_zb_zshhdr(FrameType type, Header fields);
    /// These two may keep their bytes back, as long as the receiver is not expected to answer.
    void j697_zb_zsbhdr(FrameType type, Header fields);
    void j697_zb_zsdata(std::span<const std::uint8_t> data, SubpacketEnd end);
    void send(std::string_view bytes);
    void j697_zb_flushmo();

    [[gnu::format(printf, 2, 3)]] void j697_zb_zperr(const char* format, ...) const;
    [[gnu::format(printf, 3, 4)]] void j697_zb_vfile(Detail detail, const char* format, ...) const;

    FrameWriter writer;
    int retries = 0; ///< Shown with each error.

private:
    int readCharacter() override;
    void report(Fault fault, int character) override;
    void sawHexByte(int byte) override;
    void useTimeout(std::uint32_t milliseconds);

    ZmodemPortFunctions functions_;
    std::uint32_t verbosity_;
    std::uint32_t usualTimeout_;
    void* port_ = nullptr;
    std::uint32_t timeout_ = 0;
    std::optional<std::uint32_t> originalTimeout_;
    std::optional<int> unread_;
    bool failed_ = false;
};

} // namespace korva::zmodem
