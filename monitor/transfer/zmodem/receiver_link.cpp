#include "monitor/transfer/zmodem/receiver_link.h"

#include "foundation/system/error_log.h"
#include "os/io.h"

#include <algorithm>

namespace korva::zmodem {
namespace {

constexpr int kCharacterTimeoutTicks = 2000;
constexpr char kAttentionBreak = '\xDD';
constexpr char kAttentionPause = '\xDE';
constexpr char kAttentionSigns[] = {kAttentionBreak, kAttentionPause, '\0'};
constexpr int kAttentionPauseTicks = 1000;

constexpr const char* J697_Zmodem_endnames[] = {"ZCRCE", "ZCRCG", "ZCRCQ", "ZCRCW"};

void logBadCrc(const char* what)
{
    _kernel_error_log_fmt("ZModem: '%s' with bad CRC", what);
}

} // namespace

void logNotImplemented(const char* feature)
{
    _kernel_error_log_fmt("ZModem: '%s' has not been implemented", feature);
}

int ReceiverLink::readCharacter()
{
    if (unread_.empty()) {
        if (!port_.await(kCharacterTimeoutTicks))
            return kTimeout;
        unread_ = port_.take(line_);
    }
    const int character = unread_.front();
    unread_ = unread_.subspan(1);
    return character;
}

void ReceiverLink::report(Fault fault, int character)
{
    switch (fault) {
    case Fault::badEscape:
        if (verbose_)
            _kernel_error_log_fmt("ZModem: Bad escape sequence:%x", character);
        break;
    case Fault::binaryHeaderCrc:
        logBadCrc("Binary header");
        break;
    case Fault::hexHeaderCrc:
        logBadCrc("Hex header");
        break;
    case Fault::subpacketCrc:
        logBadCrc("Data subpacket");
        break;
    case Fault::crc32:
        logNotImplemented("CRC-32");
        break;
    case Fault::tooLong:
        _kernel_error_log("ZModem: Data packet too long");
        break;
    case Fault::garbled:
    case Fault::garbage:
        _kernel_error_log("ZModem: Data packet garbled");
        break;
    }
}

int ReceiverLink::J697_Zmodem_Gethdr(bool interruptible)
{
    const int type = readHeader(interruptible);
    if (verbose_ && type != kInterrupted)
        _kernel_error_log_fmt("ZModem: frametype(%d) hdrtype(%s) rxpos(Ox%x)", frameIndicator, frameName(type),
                              header.position());
    return type;
}

int ReceiverLink::J697_Zmodem_Rxdata(std::size_t length)
{
    const int end = readSubpacket(std::span(data_).first(length + 1), length_);
    if (end == ZCAN || end == kTimeout)
        _kernel_error_log(end == ZCAN ? kSenderCancelled : kReadTimeout);
    else if (verbose_ && end >= ZCRCE)
        _kernel_error_log_fmt("ZModem: frameend(%s)", J697_Zmodem_endnames[end - ZCRCE]);
    return end;
}

void ReceiverLink::J697_Zmodem_FlusGarbage()
{
    if (readCharacter() == kTimeout)
        return;
    unread_ = {};
    port_.discard();
}

void ReceiverLink::J697_Zmodem_Sxhexhdr(FrameType type, Header fields)
{
    if (verbose_)
        _kernel_error_log_fmt("ZModem: hdrtype(%s) long(0x%x)", frameName(type), fields.position());
    J697_Zmodem_Putstr(hexHeader(type, fields));
}

void ReceiverLink::J697_Zmodem_Write(std::string_view characters)
{
    if (characters.empty())
        return;
    const int written = os::write(fd_, characters.data(), characters.size());
    const auto sent = static_cast<std::size_t>(std::clamp(written, 0, static_cast<int>(characters.size())));
    for (const char character : characters.substr(sent))
        os::printf("J697_Zmodem_Write: %c (0x%X) write failed\n", character, static_cast<std::uint8_t>(character));
}

void ReceiverLink::J697_Zmodem_Putstr(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t stop = text.find_first_of(kAttentionSigns);
        J697_Zmodem_Write(text.substr(0, stop));
        if (stop == text.npos)
            return;
        if (text[stop] == kAttentionPause)
            os::taskDelay(kAttentionPauseTicks);
        text.remove_prefix(stop + 1);
    }
}

} // namespace korva::zmodem
