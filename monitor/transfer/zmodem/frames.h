/// The frames of the ZMODEM protocol with 16-bit CRC, as the receiver and the sender both read and write them.
#pragma once

#include "foundation/support/big_endian.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korva::zmodem {

// What a read gives in place of a character, a frame type or the end of a subpacket.
constexpr int kError = -1;
constexpr int kTimeout = -2;
constexpr int kPortFailed = -3;

// clang-format off
enum FrameType : int {
    ZRQINIT, ZRINIT, ZSINIT, ZACK, ZFILE, ZSKIP, ZNAK, ZABORT, ZFIN, ZRPOS,
    ZDATA, ZEOF, ZFERR, ZCRC, ZCHALLENGE, ZCOMPL, ZCAN, ZFREECNT, ZCOMMAND, ZSTDERR,
};
// clang-format on
/// Ctrl-C in place of a header, which ends a transfer as quietly as a stray ZACK does.
constexpr int kInterrupted = ZACK;

enum SubpacketEnd : int {
    ZCRCE = 'h', ///< A header follows.
    ZCRCG = 'i', ///< More data follows.
    ZCRCQ = 'j', ///< More data follows, and a ZACK is expected.
    ZCRCW = 'k', ///< The sender waits for a ZACK.
};

constexpr char ZPAD = '*';
constexpr char ZDLE = '\x18';
constexpr char CAN = '\x18';
constexpr char XON = '\x11';
constexpr char XOFF = '\x13';

/// In ZF0 of ZRINIT and of ZSINIT.
constexpr std::uint8_t kEscapeControls = 0x40;
// In ZF0 of ZFILE.
constexpr std::uint8_t kConvertBinary = 1;
constexpr std::uint8_t kConvertResume = 3;

constexpr std::size_t kLongestSubpacket = 1024;
/// Stops the other side, and rubs itself out should that be a shell by now.
constexpr std::string_view kCancelString = "\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\b\b\b\b\b\b\b\b\b\b";

/// The four bytes of a header: a position, or flags.
struct Header {
    std::uint8_t zf3;
    std::uint8_t zf2;
    std::uint8_t zf1;
    std::uint8_t zf0;

    static Header at(std::uint32_t position);
    [[nodiscard]] std::uint32_t position() const;
};

/// For every type, and for the three failures.
const char* frameName(int type);

std::string hexHeader(FrameType type, Header header);

/// Collects the frames that need escaping.
class FrameWriter {
public:
    bool escapeControls = false;
    std::string pending;

    void binaryHeader(FrameType type, Header header);
    void subpacket(std::span<const std::uint8_t> data, SubpacketEnd end);

private:
    void escaped(std::span<const std::uint8_t> bytes);

    std::uint8_t lastSent_ = 0;
};

/// Reads frames from a source of characters, and tells it what was wrong with them.
class FrameReader {
public:
    enum class Fault { badEscape, binaryHeaderCrc, hexHeaderCrc, subpacketCrc, crc32, tooLong, garbled, garbage };

    virtual ~FrameReader() = default;

    /// Bare control characters are noise.
    bool controlsAreEscaped = false;
    /// How much noise may come before a header.
    std::optional<int> garbageLimit;

    // Of the last header.
    Header header{};
    int frameIndicator = 0;

    /// The frame type, ZCAN for a run of CANs, a failure, or with `interruptible` `kInterrupted`.
    int readHeader(bool interruptible);
    /// The `SubpacketEnd`, ZCAN or a failure. `length` is how much of the buffer was filled.
    int readSubpacket(std::span<std::uint8_t> buffer, std::size_t& length);

protected:
    /// A character, `kTimeout` or `kPortFailed`.
    virtual int readCharacter() = 0;
    /// `character` is the offending one of a bad escape.
    virtual void report(Fault fault, int character) = 0;
    virtual void sawHexByte(int /*byte*/) {}
    /// What has come and is not read yet, so that a subpacket's data need not come one `readCharacter` at a time.
    /// `skip` then drops what was taken of it.
    virtual std::span<const std::uint8_t> buffered() { return {}; }
    virtual void skip(std::size_t /*count*/) {}

private:
    std::size_t takePlainBytes(std::span<std::uint8_t> room);
    int readPlain();
    int readEscaped();
    int readHexByte();
    int findHeaderStart(bool interruptible);
    int readHeaderFields(int (FrameReader::*readByte)(), Fault badCrc);
    int fault(Fault kind, int character = 0);
};

} // namespace korva::zmodem
