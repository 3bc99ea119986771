#include "monitor/transfer/zmodem/sender_link.h"

#include "foundation/support/text.h"
#include "foundation/upcalls.h"

#include <utility>

namespace korva::zmodem {
namespace {

/// To which the baud rate is added.
constexpr int kGarbageWindow = 1400;
constexpr std::uint32_t kHighestBaudRate = 10'000'000;
constexpr std::size_t kOutputBuffer = 2048;

} // namespace

SenderLink::SenderLink(const ZmodemConfiguration& configuration, const ZmodemPortFunctions& functions)
    : functions_(functions), verbosity_(configuration.verbosity), usualTimeout_(configuration.timeoutSeconds * 1000)
{
    garbageLimit = kGarbageWindow + std::min(configuration.baudRate.value(), kHighestBaudRate);
    writer.escapeControls = configuration.escapeControls != 0;
}

bool SenderLink::attach(void* port)
{
    port_ = port;
    timeout_ = usualTimeout_;
    std::uint32_t original = 0;
    failed_ = functions_.setReceiveTimeout(port_, timeout_, &original) != 0;
    if (!failed_ && !originalTimeout_)
        originalTimeout_ = original;
    return !failed_;
}

void SenderLink::detach()
{
    std::uint32_t ours = 0;
    if (const auto original = std::exchange(originalTimeout_, std::nullopt))
        functions_.setReceiveTimeout(port_, *original, &ours);
}

void SenderLink::useTimeout(std::uint32_t milliseconds)
{
    const std::uint32_t wanted = milliseconds != 0 ? milliseconds : usualTimeout_;
    if (std::uint32_t previous = 0; std::exchange(timeout_, wanted) != wanted)
        failed_ |= functions_.setReceiveTimeout(port_, wanted, &previous) != 0;
}

int SenderLink::readCharacter()
{
    if (const auto character = std::exchange(unread_, std::nullopt))
        return *character;
    const int character = failed_ ? kPortFailed : functions_.readCharacter(port_);
    j697_zb_vfile(Detail::characters, "I120: read_char: %#4x", character);
    return character >= 0 || character == kTimeout ? character : kPortFailed;
}

int SenderLink::j697_zb_readline(std::uint32_t milliseconds)
{
    useTimeout(milliseconds);
    return readCharacter();
}

int SenderLink::j697_zb_zgethdr(std::uint32_t milliseconds)
{
    useTimeout(milliseconds);
    const int type = readHeader(false);
    if (type < 0 || type == ZCAN || type == ZNAK)
        j697_zb_zperr("E101: Got %s", frameName(type));
    if (type <= ZSTDERR)
        j697_zb_vfile(Detail::frames, "I100: zgethdr: %s %x", frameName(type), header.position());
    else
        j697_zb_vfile(Detail::frames, "I101: zgethdr: %d %x", type, header.position());
    return type;
}

void SenderLink::report(Fault fault, int character)
{
    if (fault == Fault::garbage)
        j697_zb_zperr("E100: Garbage count exceeded");
    else if (fault == Fault::binaryHeaderCrc)
        j697_zb_zperr("E110: Bad Header CRC");
    else if (fault == Fault::hexHeaderCrc)
        j697_zb_zperr("E120: Bad Header CRC");
    else if (fault == Fault::badEscape)
        j697_zb_zperr("E130: Bad escape sequence %#2x", character);
}

void SenderLink::sawHexByte(int byte)
{
    j697_zb_vfile(Detail::characters, "I110: zgethex: %02X", byte);
}

bool SenderLink::inputWaits() const
{
    return failed_ || functions_.inputWaits(port_) == 1;
}

void SenderLink::resetTransmitter()
{
    failed_ |= functions_.resetTransmitter(port_) != 0;
}

void SenderLink::j697_zb_zshhdr(FrameType type, Header fields)
{
    j697_zb_vfile(Detail::frames, "I150: zshhdr: %s %x", frameName(type), fields.position());
    send(hexHeader(type, fields));
}

void SenderLink::j697_zb_zsbhdr(FrameType type, Header fields)
{
    j697_zb_vfile(Detail::frames, "I130: zsbhdr: %s %x", frameName(type), fields.position());
    writer.binaryHeader(type, fields);
    if (type != ZDATA)
        j697_zb_flushmo();
}

void SenderLink::j697_zb_zsdata(std::span<const std::uint8_t> data, SubpacketEnd end)
{
    j697_zb_vfile(Detail::frames, "I140: zsdata: length=%zu end=%#4x", data.size(), end);
    writer.subpacket(data, end);
    if (end == ZCRCW || writer.pending.size() >= kOutputBuffer)
        j697_zb_flushmo();
}

void SenderLink::send(std::string_view bytes)
{
    writer.pending += bytes;
    j697_zb_flushmo();
}

void SenderLink::j697_zb_flushmo()
{
    for (std::size_t start = 0; start < writer.pending.size() && !failed_; start += kOutputBuffer) {
        const std::string_view piece = std::string_view(writer.pending).substr(start, kOutputBuffer);
        // On the stack, whose addresses the port's owner can put into a message.
        std::array<char, kOutputBuffer> buffer{};
        failed_ =
            functions_.write(port_, buffer.data(), static_cast<int>(piece.copy(buffer.data(), piece.size()))) != 0;
    }
    writer.pending.clear();
}

void SenderLink::j697_zb_zperr(const char* format, ...) const
{
    std::va_list arguments;
    va_start(arguments, format);
    j697_zb_vfile(Detail::errors, "%s, Retry %d\n", vformatted(format, arguments).c_str(), retries);
    va_end(arguments);
}

void SenderLink::j697_zb_vfile(Detail detail, const char* format, ...) const
{
    if (verbosity_ < number(detail))
        return;
    std::va_list arguments;
    va_start(arguments, format);
    velmoris_logger("%s", vformatted(format, arguments).c_str());
    va_end(arguments);
}

} // namespace korva::zmodem
