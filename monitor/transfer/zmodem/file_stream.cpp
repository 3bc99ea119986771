#include "monitor/transfer/zmodem/file_stream.h"

#include <algorithm>

namespace korva::zmodem {
namespace {

constexpr int kMostNoise = 3;
constexpr int kRepeatsBeforeShorterBlocks = 4;
constexpr int kMostRepeats = 20;
constexpr std::uint32_t kShortBlock = 256;
constexpr std::uint32_t kStoppedTimeout = 10'000;

std::uint32_t blockLengthFor(const Pacing& pacing)
{
    std::uint32_t length = 128;
    for (const std::uint32_t rate : {300, 1200, 2400})
        length *= pacing.baudRate > rate ? 2 : 1;
    for (const std::uint32_t limit : {pacing.receiverBuffer, pacing.longestFrame})
        length = limit != 0 ? std::min(length, limit) : length;
    return length;
}

/// Its steps give the header that decides what comes next: ZACK to go on, ZRPOS to go back, and others to end.
class FileStream {
public:
    FileStream(SenderLink& link, const ZmodemFileFunctions& functions, void* file, const Pacing& pacing)
        : link_(link), functions_(functions), file_(file), pacing_(pacing), blockLength_(blockLengthFor(pacing))
    {
    }

    int run()
    {
        link_.j697_zb_vfile(Detail::frames, "I180: Rxbuflen=%u blklen=%u baudrate =%u", pacing_.receiverBuffer,
                            blockLength_, pacing_.baudRate);
        link_.j697_zb_vfile(Detail::frames, "I181: Txwindow = %u Txwspac = %u", pacing_.window, pacing_.spacing());
        int answer = goBack();
        // Nothing was lost yet, so the first block need not be acknowledged.
        lastResync_.reset();
        while (answer == ZACK || answer == ZRPOS)
            answer = sendFrame();
        return answer == ZRINIT ? 0 : resultFor(answer);
    }

    [[nodiscard]] std::uint32_t position() const { return position_; }

private:
    /// One ZDATA header and its blocks.
    int sendFrame()
    {
        link_.j697_zb_zsbhdr(ZDATA, Header::at(position_));
        frameStart_ = lastQuestion_ = position_;
        for (;;) {
            std::array<std::uint8_t, kLongestSubpacket> block{};
            const int length = functions_.read(file_, block.data(), static_cast<int>(blockLength_));
            if (length < 0 || length > static_cast<int>(blockLength_))
                return ZFERR;
            const SubpacketEnd end = endFor(length);
            link_.j697_zb_vfile(Detail::blocks, "I210: %7u ZMODEM%s    ", position_, "");
            link_.j697_zb_zsdata(std::span(block).first(length), end);
            position_ += length;

            if (end == ZCRCE)
                return sendEndOfFile();
            if (end == ZCRCW)
                return j697_zu_getinsync(false);
            if (const int answer = keepInStep(end); answer != ZACK) {
                // The receiver may still be inside this frame.
                link_.j697_zb_zsdata({}, ZCRCE);
                return answer;
            }
        }
    }

    SubpacketEnd endFor(std::uint32_t length)
    {
        const std::uint32_t after = position_ + length;
        if (length < blockLength_)
            return ZCRCE;
        if (noise_ > kMostNoise || position_ == lastResync_ ||
            (pacing_.receiverBuffer != 0 && after - frameStart_ >= pacing_.receiverBuffer)) {
            noise_ = 0;
            return ZCRCW;
        }
        if (pacing_.window == 0 || after - lastQuestion_ < pacing_.spacing())
            return ZCRCG;
        lastQuestion_ = after;
        return ZCRCQ;
    }

    /// Between blocks: hears what the receiver has said, and waits while the window is full.
    int keepInStep(SubpacketEnd lastEnd)
    {
        int answer = ZACK;
        while (answer == ZACK && link_.inputWaits())
            answer = examineInput();
        if (pacing_.window == 0)
            return answer;

        for (bool asked = lastEnd == ZCRCQ; answer == ZACK && position_ - acknowledged_ >= pacing_.window;
             asked = true) {
            link_.j697_zb_vfile(Detail::frames, "I183: %u window >= %u", position_ - acknowledged_, pacing_.window);
            if (!asked)
                link_.j697_zb_zsdata({}, ZCRCQ);
            link_.j697_zb_flushmo();
            answer = j697_zu_getinsync(true);
        }
        link_.j697_zb_vfile(Detail::frames, "I184: window = %u", position_ - acknowledged_);
        return answer;
    }

    int examineInput()
    {
        const int character = link_.j697_zb_readline(0);
        if (character == ZPAD || character == CAN) {
            link_.unread(character);
            return j697_zu_getinsync(true);
        }
        if ((character & 0x7F) == XOFF && link_.j697_zb_readline(kStoppedTimeout) == kTimeout)
            link_.resetTransmitter();
        // An XON is no noise: receivers send one behind their headers, and some behind every block.
        noise_ += character != XON;
        return character < 0 ? character : ZACK;
    }

    int sendEndOfFile()
    {
        int answer = ZACK;
        while (answer == ZACK) {
            link_.j697_zb_zsbhdr(ZEOF, Header::at(position_));
            answer = j697_zu_getinsync(false);
        }
        return answer;
    }

    /// Without `anyAcknowledgement`, a ZACK counts only once it is for all that was sent.
    int j697_zu_getinsync(bool anyAcknowledgement)
    {
        for (link_.retries = 0; link_.retries < kMostRepeats;) {
            switch (const int type = link_.j697_zb_zgethdr()) {
            case ZRPOS:
                return goBack();
            case ZACK:
                acknowledged_ = std::min(link_.header.position(), position_);
                if (anyAcknowledgement || acknowledged_ == position_)
                    return ZACK;
                break;
            case ZRINIT:
            case ZSKIP:
            case ZCAN:
            case ZABORT:
            case ZFIN:
            case kTimeout:
            case kPortFailed:
                return type;
            default:
                ++link_.retries;
                link_.j697_zb_zsbhdr(ZNAK, {});
            }
        }
        return kError;
    }

    int goBack()
    {
        position_ = acknowledged_ = link_.header.position();
        repeats_ = position_ == lastResync_ ? repeats_ + 1 : 0;
        lastResync_ = position_;
        if (repeats_ > kRepeatsBeforeShorterBlocks && blockLength_ > kShortBlock)
            blockLength_ /= 2;
        if (repeats_ > kMostRepeats)
            return kError;
        return functions_.seek(file_, position_) == 0 ? ZRPOS : ZFERR;
    }

    SenderLink& link_;
    const ZmodemFileFunctions& functions_;
    void* file_;
    const Pacing& pacing_;
    std::uint32_t blockLength_;
    std::uint32_t position_ = 0;
    std::uint32_t acknowledged_ = 0;
    std::uint32_t frameStart_ = 0;
    std::uint32_t lastQuestion_ = 0;
    std::optional<std::uint32_t> lastResync_;
    int repeats_ = 0;
    int noise_ = 0;
};

} // namespace

int resultFor(int type)
{
    switch (type) {
    case ZSKIP:
        return kZmodemSkipped;
    case ZCAN:
    case ZABORT:
    case ZFIN:
        return kZmodemCancelled;
    case kTimeout:
        return kZmodemTimeout;
    case kPortFailed:
        return kZmodemPortFailed;
    default:
        return kZmodemProtocolError;
    }
}

int j697_zu_zsendfdata(SenderLink& link, const ZmodemFileFunctions& functions, void* file, const Pacing& pacing,
                       std::uint32_t& sent)
{
    FileStream stream(link, functions, file, pacing);
    const int result = stream.run();
    sent = stream.position();
    return result;
}

} // namespace korva::zmodem
