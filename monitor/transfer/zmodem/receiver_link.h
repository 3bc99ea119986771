/// The receiver's end of the line: frames in and out, and what the kernel error log is told about them.
#pragma once

#include "monitor/transfer/zmodem/frames.h"
#include "monitor/transfer/zmodem/port_reader.h"

namespace korva::zmodem {

class ReceiverLink : public FrameReader {
public:
    ReceiverLink(int fd, PortReader& port, bool verbose) : fd_(fd), port_(port), verbose_(verbose) {}

    [[nodiscard]] bool verbose() const { return verbose_; }

    /// As `readHeader` and `readSubpacket`. A subpacket may hold one byte more than `length`; `data` then gives it.
    int J697_Zmodem_Gethdr(bool interruptible);
    int J697_Zmodem_Rxdata(std::size_t length);
    [[nodiscard]] std::span<const std::uint8_t> data() const { return std::span(data_).first(length_); }

    /// Waits for input, and drops all that has come.
    void J697_Zmodem_FlusGarbage();

    void J697_Zmodem_Sxhexhdr(FrameType type, Header fields);
    /// In one write.
    void J697_Zmodem_Write(std::string_view characters);
    void J697_Zmodem_Write(char character) { J697_Zmodem_Write({&character, 1}); }
    /// With the pauses that an attention string may ask for, and without its breaks.
    void J697_Zmodem_Putstr(std::string_view text);

private:
    int readCharacter() override;
    void report(Fault fault, int character) override;
    std::span<const std::uint8_t> buffered() override { return unread_; }
    void skip(std::size_t count) override { unread_ = unread_.subspan(count); }

    int fd_;
    PortReader& port_;
    bool verbose_;
    std::array<std::uint8_t, 4096> line_{};
    std::span<const std::uint8_t> unread_;
    std::array<std::uint8_t, kLongestSubpacket + 1> data_{};
    std::size_t length_ = 0;
};

void logNotImplemented(const char* feature);

inline constexpr const char* kSenderCancelled = "ZModem: Sender Cancelled";
inline constexpr const char* kReadTimeout = "ZModem: Read TIMEOUT";
inline constexpr const char* kDownloadFailed = "ZModem: Download failed";

} // namespace korva::zmodem
