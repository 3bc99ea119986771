#include "monitor/transfer/zmodem/frames.h"

#include "foundation/memory/heap.h"
#include "foundation/support/text.h"

#include <algorithm>
#include <bit>

namespace korva::zmodem {
namespace {

constexpr char ZBIN = 'A';
constexpr char ZHEX = 'B';
constexpr char ZBIN32 = 'C';
constexpr char ZRUB0 = 'l';
constexpr char ZRUB1 = 'm';
constexpr char DLE = '\x10';
constexpr char kCtrlC = '\x03';
constexpr int kSevenBits = 0x7F;
constexpr int kEscapeBit = 0x40;
constexpr int kCansThatCancel = 5;
constexpr unsigned kByteValues = 256;
/// Bytes that the CRC takes at one step.
constexpr std::size_t kCrcStride = 4;

// What `readEscaped` gives beside bytes and failures.
constexpr int kEndMark = 0x100; ///< Plus a `SubpacketEnd`.
constexpr int kCancelled = 0x200;

constexpr std::string_view kHexDigits = "0123456789abcdef";

/// Row k gives what a byte adds to the CRC when k more bytes follow it: so four bytes take four independent looks.
constexpr auto kCrcTables = [] {
    constexpr std::uint16_t kPolynomial = 0x1021;
    std::array<std::array<std::uint16_t, kByteValues>, kCrcStride> tables{};
    for (unsigned byte = 0; byte < kByteValues; ++byte) {
        unsigned crc = byte << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x8000 ? crc << 1 ^ kPolynomial : crc << 1;
        tables[0][byte] = crc;
    }
    for (std::size_t row = 1; row < tables.size(); ++row) {
        for (unsigned byte = 0; byte < kByteValues; ++byte) {
            const std::uint16_t before = tables[row - 1][byte];
            tables[row][byte] = before << 8 ^ tables[0][before >> 8];
        }
    }
    return tables;
}();

/// Over data and its own CRC this gives 0.
std::uint16_t crc16(std::span<const std::uint8_t> bytes, std::uint16_t crc = 0)
{
    const auto& [last, third, second, first] = kCrcTables;
    for (; bytes.size() >= kCrcStride; bytes = bytes.subspan(kCrcStride))
        crc = first[(crc >> 8) ^ bytes[0]] ^ second[(crc & 0xFF) ^ bytes[1]] ^ third[bytes[2]] ^ last[bytes[3]];
    for (const std::uint8_t byte : bytes)
        crc = crc << 8 ^ last[crc >> 8 ^ byte];
    return crc;
}

struct HeaderFields {
    std::uint8_t type;
    Header header;
    be16 crc;
};

HeaderFields sealed(FrameType type, Header header)
{
    HeaderFields fields{static_cast<std::uint8_t>(type), header};
    fields.crc = crc16(recordBytes(fields).first(offsetof(HeaderFields, crc)));
    return fields;
}

constexpr bool isControl(int character)
{
    return (character & kSevenBits) < ' ';
}

constexpr bool isFlowControl(int character)
{
    return character >= 0 && ((character & kSevenBits) == XON || (character & kSevenBits) == XOFF);
}

/// The bytes that stand for themselves in a subpacket: the first row while bare controls are data, the second while
/// they are noise.
constexpr auto kPlainBytes = [] {
    std::array<std::array<bool, kByteValues>, 2> plain{};
    for (int byte = 0; byte < static_cast<int>(kByteValues); ++byte) {
        plain[0][byte] = !isControl(byte) || (byte != ZDLE && !isFlowControl(byte));
        plain[1][byte] = !isControl(byte);
    }
    return plain;
}();

bool isByte(int result)
{
    return result >= 0 && result < kEndMark;
}

/// What a frame comes to when that stood where a byte was due.
int failureFor(int result)
{
    if (result == kCancelled)
        return ZCAN;
    return result < 0 ? result : kError;
}

} // namespace

Header Header::at(std::uint32_t position)
{
    return std::bit_cast<Header>(boost::endian::little_uint32_t(position));
}

std::uint32_t Header::position() const
{
    return std::bit_cast<boost::endian::little_uint32_t>(*this);
}

const char* frameName(int type)
{
    static constexpr const char* kNames[] = {
        "Carrier Lost", "TIMEOUT",    "ERROR",  "ZRQINIT", "ZRINIT",   "ZSINIT",   "ZACK",    "ZFILE",
        "ZSKIP",        "ZNAK",       "ZABORT", "ZFIN",    "ZRPOS",    "ZDATA",    "ZEOF",    "ZFERR",
        "ZCRC",         "ZCHALLENGE", "ZDONE",  "ZCAN",    "ZFREECNT", "ZCOMMAND", "ZSTDERR",
    };
    return type >= kPortFailed && type <= ZSTDERR ? kNames[type - kPortFailed] : "xxxxx";
}

std::string hexHeader(FrameType type, Header header)
{
    std::string frame{ZPAD, ZPAD, ZDLE, ZHEX};
    const HeaderFields fields = sealed(type, header);
    for (const std::uint8_t byte : recordBytes(fields))
        frame += formatted("%02x", byte);
    frame += "\r\n";
    if (type != ZFIN && type != ZACK)
        frame += XON;
    return frame;
}

void FrameWriter::binaryHeader(FrameType type, Header header)
{
    const HeaderFields fields = sealed(type, header);
    pending += {ZPAD, ZDLE, ZBIN};
    escaped(recordBytes(fields));
}

void FrameWriter::subpacket(std::span<const std::uint8_t> data, SubpacketEnd end)
{
    const auto mark = static_cast<std::uint8_t>(end);
    const be16 crc = crc16(recordBytes(mark), crc16(data));
    escaped(data);
    pending += {ZDLE, static_cast<char>(end)};
    escaped(recordBytes(crc));
    if (end == ZCRCW)
        pending += XON;
}

void FrameWriter::escaped(std::span<const std::uint8_t> bytes)
{
    for (const std::uint8_t byte : bytes) {
        // "@" and CR would drop a connection through some packet networks.
        const bool networkEscape = (byte & kSevenBits) == '\r' && (lastSent_ & kSevenBits) == '@';
        const bool escape = byte == ZDLE || (byte & kSevenBits) == DLE || isFlowControl(byte) || networkEscape ||
                            (escapeControls && isControl(byte));
        if (escape)
            pending += ZDLE;
        lastSent_ = escape ? byte ^ kEscapeBit : byte;
        pending += static_cast<char>(lastSent_);
    }
}

int FrameReader::fault(Fault kind, int character)
{
    report(kind, character);
    return kError;
}

/// As many bytes as `readEscaped` would give one by one, as far as they need no escape and drop nothing.
std::size_t FrameReader::takePlainBytes(std::span<std::uint8_t> room)
{
    const std::span<const std::uint8_t> waiting = buffered();
    const std::array<bool, kByteValues>& plain = kPlainBytes[controlsAreEscaped ? 1 : 0];
    const std::size_t most = std::min(room.size(), waiting.size());
    std::size_t count = 0;
    for (; count < most && plain[waiting[count]]; ++count)
        room[count] = waiting[count];
    skip(count);
    return count;
}

int FrameReader::readPlain()
{
    for (;;) {
        const int character = readCharacter();
        if (character < 0 || character == ZDLE || !isControl(character))
            return character;
        if (!isFlowControl(character) && !controlsAreEscaped)
            return character;
    }
}

int FrameReader::readEscaped()
{
    int character = readPlain();
    if (character != ZDLE)
        return character;
    for (int cans = 1; (character = readPlain()) == CAN;) {
        if (++cans == kCansThatCancel)
            return kCancelled;
    }

    if (character < 0)
        return character;
    if (character >= ZCRCE && character <= ZCRCW)
        return kEndMark + character;
    if (character == ZRUB0 || character == ZRUB1)
        return character == ZRUB0 ? 0x7F : 0xFF;
    return isControl(character ^ kEscapeBit) ? character ^ kEscapeBit : fault(Fault::badEscape, character);
}

int FrameReader::readHexByte()
{
    int byte = 0;
    for (int digits = 0; digits < 2; ++digits) {
        const int character = readPlain();
        if (character < 0)
            return character;
        const std::size_t digit = kHexDigits.find(static_cast<char>(character & kSevenBits));
        if (digit == std::string_view::npos)
            return kError;
        byte = byte * 16 + static_cast<int>(digit);
    }
    sawHexByte(byte);
    return byte;
}

/// The frame indicator behind ZPAD and ZDLE, or what `readHeader` gives when none comes.
int FrameReader::findHeaderStart(bool interruptible)
{
    int cans = 0;
    std::array<int, 2> before{};
    for (int noise = 0; !garbageLimit || noise < *garbageLimit; ++noise) {
        const int received = readCharacter();
        if (received < 0)
            return received;
        if (isFlowControl(received))
            continue;
        if (received == kCtrlC && interruptible)
            return kInterrupted;
        cans = received == CAN ? cans + 1 : 0;
        if (cans == kCansThatCancel)
            return ZCAN;

        const int character = received & kSevenBits;
        if (before[0] == ZPAD && before[1] == ZDLE && character >= ZBIN && character <= ZBIN32)
            return character;
        before = {before[1] & kSevenBits, received};
    }
    return fault(Fault::garbage);
}

int FrameReader::readHeaderFields(int (FrameReader::*readByte)(), Fault badCrc)
{
    HeaderFields fields{};
    for (std::uint8_t& byte : recordBytes(fields)) {
        const int result = (this->*readByte)();
        if (!isByte(result))
            return failureFor(result);
        byte = result;
    }
    if (crc16(recordBytes(fields)) != 0)
        return fault(badCrc);
    header = fields.header;
    return fields.type;
}

int FrameReader::readHeader(bool interruptible)
{
    const int start = findHeaderStart(interruptible);
    if (start < ZBIN)
        return start;
    frameIndicator = start;
    if (start == ZBIN32)
        return fault(Fault::crc32);
    if (start == ZBIN)
        return readHeaderFields(&FrameReader::readEscaped, Fault::binaryHeaderCrc);

    const int type = readHeaderFields(&FrameReader::readHexByte, Fault::hexHeaderCrc);
    if (type >= 0 && (readCharacter() & kSevenBits) == '\r')
        readCharacter();
    return type;
}

int FrameReader::readSubpacket(std::span<std::uint8_t> buffer, std::size_t& length)
{
    const auto broken = [this](int result) {
        return failureFor(result) == kError ? fault(Fault::garbled) : failureFor(result);
    };

    int result = 0;
    for (length = 0;;) {
        length += takePlainBytes(buffer.subspan(length));
        if (!isByte(result = readEscaped()))
            break;
        if (length == buffer.size())
            return fault(Fault::tooLong);
        buffer[length++] = result;
    }
    if (result < 0 || result == kCancelled)
        return broken(result);

    std::array<std::uint8_t, 3> endAndCrc{static_cast<std::uint8_t>(result - kEndMark)};
    for (std::uint8_t& byte : std::span(endAndCrc).subspan(1)) {
        if (result = readEscaped(); !isByte(result))
            return broken(result);
        byte = result;
    }
    return crc16(endAndCrc, crc16(buffer.first(length))) == 0 ? endAndCrc[0] : fault(Fault::subpacketCrc);
}

} // namespace korva::zmodem
