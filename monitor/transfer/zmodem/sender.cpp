#include "monitor/transfer/zmodem/sender.h"

#include "foundation/memory/heap.h"
#include "foundation/support/text.h"
#include "foundation/system/link_stubs.h"
#include "foundation/time/clock.h"
#include "monitor/transfer/zmodem/file_stream.h"

namespace korva {

using namespace zmodem;

struct ZmodemTransfer {
    ZmodemConfiguration configuration;
    ZmodemFileFunctions files;
    SenderLink link;
    Pacing pacing;
    bool receiverSpeaksZmodem = false;
    int lastResult = 0;
};

namespace {

constexpr std::uint32_t kLargestBuffer = 16384;
constexpr std::uint32_t kWindowUnit = 64;
constexpr std::uint32_t kFirstAnswerTimeout = 80'000;
constexpr std::uint32_t kSecondCanTimeout = 2000;
constexpr std::uint32_t kNextHeaderTimeout = 5000;
constexpr std::uint32_t kCommandTimeout = 10'000;
constexpr int kHeadersBeforeZrinit = 10;
constexpr int kMostAttempts = 20;
constexpr char NAK = '\x15';

bool isUnsetOrWithin(std::uint32_t value, std::uint32_t least)
{
    return value == 0 || (value >= least && value <= kLargestBuffer);
}

bool isValid(const ZmodemConfiguration& configuration, const ZmodemFileFunctions& files,
             const ZmodemPortFunctions& ports)
{
    return configuration.timeoutSeconds >= 1 && configuration.timeoutSeconds <= 100 &&
           isUnsetOrWithin(configuration.longestFrame, 32) && isUnsetOrWithin(configuration.window, 256) &&
           files.seek && files.read && files.information && ports.setReceiveTimeout && ports.resetTransmitter &&
           ports.readCharacter && ports.inputWaits && ports.write;
}

Pacing pacingFor(const ZmodemConfiguration& configuration)
{
    Pacing pacing{configuration.baudRate, configuration.longestFrame, configuration.window / kWindowUnit * kWindowUnit,
                  kLargestBuffer};
    if (pacing.window != 0 &&
        (pacing.longestFrame > pacing.spacing() || (pacing.longestFrame == 0 && pacing.spacing() < kLongestSubpacket)))
        pacing.longestFrame = pacing.spacing();
    return pacing;
}

Header fileOptions(const ZmodemConfiguration& configuration)
{
    constexpr std::uint8_t kManagementCodes[] = {4, 7, 3, 5, 1};
    constexpr std::uint8_t kSkipIfAbsent = 0x80;
    const std::uint32_t choice = number(configuration.management.value());
    const std::uint8_t management = kManagementCodes[choice < std::size(kManagementCodes) ? choice : 0];
    return {.zf1 = static_cast<std::uint8_t>(management | (configuration.onlyExisting != 0 ? kSkipIfAbsent : 0)),
            .zf0 = configuration.resume != 0 ? kConvertResume : kConvertBinary};
}

bool endsTransfer(int type)
{
    return resultFor(type) != kZmodemProtocolError;
}

/// Asks the receiver to escape control characters too, unless it offered that. The attention string is empty.
int j697_zu_sendzsinit(SenderLink& link, bool escapingOffered)
{
    if (!link.writer.escapeControls || escapingOffered)
        return 0;
    constexpr std::uint8_t Myattn[] = {0};
    for (link.retries = 0; link.retries < kMostAttempts; ++link.retries) {
        link.j697_zb_zshhdr(ZSINIT, {.zf0 = kEscapeControls});
        link.j697_zb_zsdata(Myattn, ZCRCW);
        if (const int type = link.j697_zb_zgethdr(); type == ZACK || type == ZCAN || type == kPortFailed)
            return type == ZACK ? 0 : resultFor(type);
    }
    return kZmodemProtocolError;
}

int takeReceiverAbilities(ZmodemTransfer& transfer)
{
    SenderLink& link = transfer.link;
    Pacing& pacing = transfer.pacing;
    const bool escapingOffered = (link.header.zf0 & kEscapeControls) != 0;
    link.writer.escapeControls |= escapingOffered;
    transfer.receiverSpeaksZmodem = true;

    pacing.receiverBuffer = static_cast<std::uint16_t>(link.header.position());
    link.j697_zb_vfile(Detail::frames, "I160: Rxbuflen=%u Tframlen=%u", pacing.receiverBuffer, pacing.longestFrame);
    if (pacing.longestFrame != 0 && (pacing.receiverBuffer == 0 || pacing.receiverBuffer > pacing.longestFrame))
        pacing.receiverBuffer = pacing.longestFrame;
    link.j697_zb_vfile(Detail::frames, "I162: Rxbuflen=%u", pacing.receiverBuffer);
    return j697_zu_sendzsinit(link, escapingOffered);
}

int j697_zu_getzrxinit(ZmodemTransfer& transfer)
{
    SenderLink& link = transfer.link;
    for (link.retries = 0; link.retries < kHeadersBeforeZrinit; ++link.retries) {
        const int type = link.j697_zb_zgethdr();
        if (type == ZRINIT)
            return takeReceiverAbilities(transfer);
        if (type == ZCAN || type == kTimeout || type == kPortFailed)
            return resultFor(type);
        if (type == ZCHALLENGE)
            link.j697_zb_zshhdr(ZACK, link.header);
        else
            link.j697_zb_zshhdr(type == ZCOMMAND ? ZRQINIT : ZNAK, {});
    }
    return kZmodemProtocolError;
}

int j697_zu_getnak(ZmodemTransfer& transfer)
{
    SenderLink& link = transfer.link;
    for (int noise = 0; noise < link.garbageLimit; ++noise) {
        switch (const int character = link.j697_zb_readline(kFirstAnswerTimeout)) {
        case ZPAD:
            link.unread(character);
            return j697_zu_getzrxinit(transfer);
        case NAK:
        case 'C':
        case 'G': // The older protocols, which are not spoken here.
            return kZmodemProtocolError;
        case CAN:
            if (link.j697_zb_readline(kSecondCanTimeout) == CAN)
                return kZmodemCancelled;
            break;
        case kTimeout:
            link.j697_zb_zperr("E140: Timeout on ZRINIT");
            return kZmodemTimeout;
        case kPortFailed:
            link.j697_zb_zperr("E141: IO Error on ZRINIT");
            return kZmodemPortFailed;
        default:
            break;
        }
    }
    return kZmodemProtocolError;
}

/// A ZRINIT may have crossed our ZFILE on the line; then the real answer is still to come.
int answerToOffer(SenderLink& link)
{
    int type = link.j697_zb_zgethdr();
    for (int crossed = 0; type == ZRINIT && crossed < kMostAttempts; ++crossed) {
        type = link.j697_zb_zgethdr(kNextHeaderTimeout);
        if (type == kTimeout)
            return ZRINIT;
    }
    return type;
}

int j697_zu_zsendfile(ZmodemTransfer& transfer, void* file, std::string_view information, std::uint32_t& sent)
{
    SenderLink& link = transfer.link;
    for (link.retries = 0; link.retries < kMostAttempts; ++link.retries) {
        link.j697_zb_zsbhdr(ZFILE, fileOptions(transfer.configuration));
        link.j697_zb_zsdata(bytesOf(information), ZCRCW);
        const int type = answerToOffer(link);
        if (type == ZRPOS)
            return j697_zu_zsendfdata(link, transfer.files, file, transfer.pacing, sent);
        if (endsTransfer(type))
            return resultFor(type);
    }
    return kZmodemProtocolError;
}

/// For a receiver that has not answered in ZMODEM so far.
int awaitReceiver(ZmodemTransfer& transfer, const char* name)
{
    transfer.link.j697_zb_zperr("E150: Awaiting pathname nak for %s", name);
    return j697_zu_getnak(transfer);
}

int j697_zu_wcs(ZmodemTransfer& transfer, void* file, std::uint32_t& sent)
{
    ZmodemFileInformation information{};
    if (transfer.files.information(file, &information) != 0)
        return kZmodemFileFailed;
    const std::string name(fieldText(information.name));
    if (const int result = transfer.receiverSpeaksZmodem ? 0 : awaitReceiver(transfer, name.c_str()); result != 0)
        return result;

    const std::string fields = information.modified != 0
                                   ? formatted("%u %o %o", information.size, information.modified, 0U)
                                   : formatted("%u", information.size);
    const int result = j697_zu_zsendfile(transfer, file, name + '\0' + fields + '\0', sent);
    return result == 0 && sent != information.size ? kZmodemFileFailed : result;
}

void j697_zu_saybibi(SenderLink& link)
{
    for (link.retries = 0; link.retries < kMostAttempts; ++link.retries) {
        link.j697_zb_zshhdr(ZFIN, {});
        const int type = link.j697_zb_zgethdr();
        if (type == ZFIN)
            link.send("OO");
        if (endsTransfer(type))
            return;
    }
}

void cancel(SenderLink& link)
{
    link.send(std::string(kCancelString) + '\0');
}

} // namespace

int j697_zu_start_session(const ZmodemConfiguration* configuration, const ZmodemFileFunctions* files,
                          const ZmodemPortFunctions* ports, ZmodemTransfer** transfer)
{
    if (!configuration || !files || !ports || !transfer || !isValid(*configuration, *files, *ports))
        return kZmodemBadArgument;
    *transfer = makeOnHeap<ZmodemTransfer>(*configuration, *files, SenderLink(*configuration, *ports),
                                           pacingFor(*configuration))
                    .release();
    return *transfer ? 0 : kZmodemNoMemory;
}

int j697_zu_open_rcvr(ZmodemTransfer* transfer, void* port)
{
    if (!transfer)
        return kZmodemBadArgument;
    if (!transfer->link.attach(port))
        return transfer->lastResult = kZmodemPortFailed;
    transfer->link.send("rz\r");
    transfer->link.j697_zb_zshhdr(ZRQINIT, {});
    return transfer->lastResult = j697_zu_getnak(*transfer);
}

int j697_zu_send_file(ZmodemTransfer* transfer, void* file, std::uint32_t* bytes, std::uint32_t* seconds)
{
    if (!transfer || !bytes || !seconds)
        return kZmodemBadArgument;
    const std::uint32_t start = rtc_counter();
    std::uint32_t sent = 0;
    transfer->lastResult = j697_zu_wcs(*transfer, file, sent);
    *bytes = transfer->lastResult == 0 ? sent : 0;
    *seconds = transfer->lastResult == 0 ? (rtc_counter() - start) / 1000 : 0;
    return transfer->lastResult;
}

int j697_zu_zsendcmd(ZmodemTransfer* transfer, const char* command, int length)
{
    if (!transfer || !command || length < 0 || length > static_cast<int>(kLongestSubpacket))
        return kZmodemBadArgument;
    SenderLink& link = transfer->link;
    for (link.retries = 0; link.retries < kMostAttempts; ++link.retries) {
        link.j697_zb_zsbhdr(ZCOMMAND, {});
        link.j697_zb_zsdata(bytesOf({command, static_cast<std::size_t>(length)}), ZCRCW);
        const int type = link.j697_zb_zgethdr(kCommandTimeout);
        if (type == ZCOMPL)
            link.j697_zb_vfile(Detail::errors, "I170: Receiver completed command with exit code, %x",
                               link.header.position());
        else if (type == ZRQINIT)
            link.j697_zb_vfile(Detail::errors, "I171: Unsupported: receiver requested a file download.");
        else if (endsTransfer(type))
            return transfer->lastResult = resultFor(type);
        else
            continue;
        j697_zu_saybibi(link);
        return transfer->lastResult = 0;
    }
    return transfer->lastResult = kZmodemProtocolError;
}

int j697_zu_close_rcvr(ZmodemTransfer* transfer, bool endBatch)
{
    if (!transfer)
        return kZmodemBadArgument;
    const bool failed = transfer->lastResult <= kZmodemProtocolError && transfer->lastResult >= kZmodemCancelled;
    if (!failed && (transfer->receiverSpeaksZmodem || (endBatch && awaitReceiver(*transfer, "") == 0)))
        j697_zu_saybibi(transfer->link);
    else
        cancel(transfer->link);
    transfer->link.detach();
    return 0;
}

int j697_zu_end_session(ZmodemTransfer** transfer)
{
    if (!transfer)
        return kZmodemBadArgument;
    const HeapPtr<ZmodemTransfer> ended(std::exchange(*transfer, nullptr));
    return 0;
}

int j697_ifs_seek(void* file, std::uint32_t offset)
{
    return tvx_fseek(file, static_cast<std::int32_t>(offset), 0);
}

int j697_ifs_read(void* file, void* buffer, int length)
{
    return tvx_fread(file, buffer, length);
}

int j697_ifs_get_info(void* file, ZmodemFileInformation* information)
{
    const int result = tvx_get_file_info(file, information);
    information->size = tvx_fsize(file);
    return result;
}

} // namespace korva
