// ZMODEM headers and subpackets as a sender puts them on the line, read as the receiver reads them.
#include "monitor/transfer/zmodem/frames.h"
#include "tests/fuzz/harness.h"

#include <vector>

namespace {

using namespace korva::zmodem;

/// The line holds the input, and then falls silent. The first byte sets the reader's options.
class Line : public FrameReader {
public:
    explicit Line(std::span<const std::uint8_t> input) : input_(input) {}
    [[nodiscard]] std::size_t left() const { return input_.size(); }

private:
    int readCharacter() override
    {
        if (input_.empty())
            return kTimeout;
        const int character = input_.front();
        input_ = input_.subspan(1);
        return character;
    }
    void report(Fault /*fault*/, int /*character*/) override {}

    std::span<const std::uint8_t> input_;
};

bool carriesData(int type)
{
    return type == ZSINIT || type == ZFILE || type == ZDATA || type == ZCOMMAND;
}

void readFrames(Line& line, bool interruptible)
{
    // On the heap and without a spare byte, so that a write past the end is seen.
    std::vector<std::uint8_t> buffer(kLongestSubpacket);
    // A receiver gives up after some failures in a row; it is enough that each read moves on or ends the line.
    for (std::size_t before = SIZE_MAX; line.left() > 0 && line.left() < before;) {
        before = line.left();
        if (!carriesData(line.readHeader(interruptible)))
            continue;
        for (int end = ZCRCG; end == ZCRCG || end == ZCRCQ;) {
            std::size_t length = 0;
            end = line.readSubpacket(buffer, length);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    korva::fuzz::runInTask([&] {
        Line line({data + 1, size - 1});
        line.controlsAreEscaped = (data[0] & 1) != 0;
        if ((data[0] & 2) != 0)
            line.garbageLimit = data[0] >> 2;
        readFrames(line, (data[0] & 0x80) != 0);
    });
    return 0;
}
