/*
 * Checks that ZMODEM frames are written with the expected check values and read back the same
 * however their bytes arrive. The writer's output becomes a string, which is then damaged,
 * lengthened or cut where a case needs it. Line feeds that string to the reader in pieces of a
 * chosen size and gathers the faults the reader reports. Each case is read with four piece sizes,
 * and the end code, the faults and, after a regular end, the data have to agree each time.
 */
#include "monitor/transfer/zmodem/frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

using namespace korva::zmodem;

namespace {

/// Hands the reader its bytes in pieces of `piece`, and lets it take a piece in runs; or, with a piece of 0, only
/// one character at a time.
class Line : public FrameReader {
public:
    // Keeps only views of the bytes, so the string passed in has to outlive the reader.
    Line(std::string_view bytes, std::size_t piece) : rest_(bytes), piece_(piece) {}

    std::vector<Fault> faults;

private:
    int readCharacter() override
    {
        // A new piece is fetched only when the last one is used up. With pieces of 7, one call
        // takes a character and leaves six for buffered() to offer as a run.
        if (current_.empty()) {
            if (rest_.empty())
                return kTimeout;
            current_ = rest_.substr(0, std::max<std::size_t>(piece_, 1));
            rest_.remove_prefix(current_.size());
        }
        // The cast keeps bytes from 0x80 up in the range 128 to 255, where a signed char would
        // turn them negative.
        const auto character = static_cast<std::uint8_t>(current_.front());
        current_.remove_prefix(1);
        return character;
    }

    void report(Fault fault, int /*character*/) override { faults.push_back(fault); }

    std::span<const std::uint8_t> buffered() override
    {
        // An empty span leaves the reader nothing to take in a run, so it must fall back on
        // readCharacter().
        if (piece_ == 0)
            return {};
        return {reinterpret_cast<const std::uint8_t*>(current_.data()), current_.size()};
    }

    void skip(std::size_t count) override { current_.remove_prefix(count); }

    std::string_view rest_;
    std::string_view current_;
    std::size_t piece_;
};

std::vector<std::uint8_t> everyByte(std::size_t length)
{
    std::vector<std::uint8_t> bytes(length);
    // The counter is a single byte and wraps from 255 to 0, so 1021 bytes end with 252.
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

std::string subpacket(std::span<const std::uint8_t> data, SubpacketEnd end, bool escapeControls)
{
    FrameWriter writer;
    writer.escapeControls = escapeControls;
    writer.subpacket(data, end);
    return writer.pending;
}

std::string withNoise(std::string line, std::string_view noise)
{
    // The line must have at least 300 characters, or insert() throws.
    return line.insert(300, noise);
}

TEST(ZmodemFrames, FramesCarryTheStandardCrc)
{
    // After the type 01 come four data bytes, of which zf0 is the last, and then the CRC be50.
    EXPECT_EQ(hexHeader(ZRINIT, {.zf0 = 0x23}), std::string("**") + ZDLE + "B0100000023be50\r\n" + XON);
    FrameWriter writer;
    const std::string_view digits = "123456789";
    writer.subpacket({reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size()}, ZCRCE);
    // The CRC covers the end character too: the digits alone give 0x31C3, and with the h of ZCRCE
    // it becomes 0x08DC, sent high byte first.
    EXPECT_EQ(writer.pending, "123456789\x18h\x08\xdc");
}

TEST(ZmodemFrames, ASubpacketReadsTheSameWhetherItComesByteByByteOrInRuns)
{
    const std::vector<std::uint8_t> data = everyByte(kLongestSubpacket);
    const std::vector<std::uint8_t> odd = everyByte(1021);
    std::string damaged = subpacket(data, ZCRCG, false);
    // One bit changes, 0x41 to 0x45. Both are printable, so the framing survives and only the CRC
    // can tell.
    damaged[damaged.find('A')] = 'E';

    const struct {
        const char* what;
        std::string line;
        bool controlsAreEscaped;
        // An int, because the reader returns kError, ZCAN or kTimeout here as well as the end
        // characters.
        int end;
        std::vector<std::uint8_t> data;
        std::vector<FrameReader::Fault> faults;
    } cases[] = {
        {"every byte value", subpacket(data, ZCRCG, false), false, ZCRCG, data, {}},
        {"a length that is not a multiple of four", subpacket(odd, ZCRCW, false), false, ZCRCW, odd, {}},
        {"flow control is dropped", withNoise(subpacket(data, ZCRCE, false), "\x11\x93"), false, ZCRCE, data, {}},
        {"bare controls are dropped when they come escaped",
         withNoise(subpacket(data, ZCRCQ, true), "\x01\x11\x9A"),
         true,
         ZCRCQ,
         data,
         {}},
        {"a damaged byte", damaged, false, kError, {}, {FrameReader::Fault::subpacketCrc}},
        {"one byte too many",
         subpacket(everyByte(kLongestSubpacket + 1), ZCRCG, false),
         false,
         kError,
         {},
         {FrameReader::Fault::tooLong}},
        {"five CANs", withNoise(subpacket(data, ZCRCG, false), std::string(5, CAN)), false, ZCAN, {}, {}},
        {"the line falls silent", subpacket(data, ZCRCG, false).substr(0, 700), false, kTimeout, {}, {}},
    };
    for (const auto& each : cases) {
        // Pieces of 7 let the boundaries drift through the subpacket, so that they can also part
        // an escape from the character it belongs to.
        for (const std::size_t piece : {0, 1, 7, 4096}) {
            Line line(each.line, piece);
            line.controlsAreEscaped = each.controlsAreEscaped;
            // Exactly as long as the longest subpacket, which is what makes one byte more a
            // tooLong fault.
            std::vector<std::uint8_t> buffer(kLongestSubpacket);
            std::size_t length = 0;
            const int end = line.readSubpacket(buffer, length);

            EXPECT_EQ(end, each.end) << each.what << ", in pieces of " << piece;
            EXPECT_EQ(line.faults, each.faults) << each.what << ", in pieces of " << piece;
            // The codes for a failed read lie below ZCRCE, the lowest end character. After those
            // the buffer and length are not compared.
            if (end >= ZCRCE) {
                EXPECT_EQ(std::vector(buffer.begin(), buffer.begin() + length), each.data) << each.what;
            }
        }
    }
}

} // namespace
