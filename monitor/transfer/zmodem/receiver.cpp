#include "monitor/transfer/zmodem/receiver.h"

#include "foundation/support/file.h"
#include "foundation/support/text.h"
#include "foundation/system/error_log.h"
#include "monitor/transfer/decompression.h"
#include "monitor/transfer/zmodem/receiver_link.h"
#include "os/files.h"

#include <optional>
#include <utility>
#include <vector>

namespace korva::zmodem {
namespace {

constexpr int kStartAttempts = 3;
constexpr int kErrorBudget = 5;
constexpr std::size_t kLongestAttention = 32;
/// Full duplex, overlapped I/O, break. Never the 32-bit CRC.
constexpr std::uint8_t kAbilities = 0x07;
constexpr std::uint32_t kUnlimitedSpace = 0xFFFFFFFF;
constexpr std::uint32_t kUnknownLength = 2'000'000'000;
constexpr const char* kPersistentError = "ZModem: Persistent CRC or other ERROR";
/// Subpackets are gathered into writes of this size: on the ram disk a write costs far more than its bytes.
constexpr std::size_t kWriteSize = 64 * 1024;
constexpr const char* kDirectory = "/ram/";
/// The longest name that an entry of the RAM disk takes.
constexpr std::size_t kLongestName = 255;
/// Of a file while it is received.
constexpr const char* kPartialEnding = ".PART";
/// How many names a part may take, NAME.PART and NAME.1.PART to NAME.9.PART, before the file is refused.
constexpr int kPartialNames = 10;

std::string_view asText(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// A name for a file while it is received that no file has: a file of the user's, or one that came earlier in the same
/// transfer, may be called NAME.PART already. A name too long to take the ending is cut short to make room for it.
/// Nothing when every name is taken.
std::optional<std::string> partialPath(std::string_view name)
{
    for (int other = 0; other < kPartialNames; ++other) {
        const std::string ending = other == 0 ? kPartialEnding : formatted(".%d%s", other, kPartialEnding);
        std::string partial = kDirectory + std::string(name.substr(0, kLongestName - ending.size())) + ending;
        if (!fileExists(partial.c_str()))
            return partial;
    }
    return std::nullopt;
}

class Receiver {
public:
    explicit Receiver(ReceiverLink& link) : link_(link) {}

    Reception J697_Zmodem_Rxfiles()
    {
        int next = J697_Zmodem_Tryz();
        if (next == kInterrupted)
            return {Outcome::interrupted};
        while (next == ZFILE && J697_Zmodem_Rxfile())
            next = J697_Zmodem_Tryz();
        return {next == ZCOMPL ? Outcome::done : Outcome::failed, unfinished_};
    }

private:
    enum class Step { askForData, awaitHeader, fileDone, skipped, failed };

    /// ZFILE with its information in the link's data, ZCOMPL, `kInterrupted` or `kError`.
    int J697_Zmodem_Tryz()
    {
        for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
            const std::uint8_t escaping = link_.controlsAreEscaped ? kEscapeControls : 0;
            link_.J697_Zmodem_Sxhexhdr(ZRINIT, {.zf0 = static_cast<std::uint8_t>(kAbilities | escaping)});
            if (const std::optional<int> result = awaitOffer())
                return *result;
        }
        _kernel_error_log_fmt("ZModem: No sender answered %d offers", kStartAttempts);
        return kError;
    }

    /// Nothing when it takes another ZRINIT.
    std::optional<int> awaitOffer()
    {
        for (;;) {
            // The sender had begun before the first ZRINIT went out: by typing "rz", or by making the wait for it
            // end. So a ZRQINIT read first is answered already. A second ZRINIT would be taken for a new start by a
            // sender that escapes control characters, and the file it had sent would count as skipped.
            const int type = link_.J697_Zmodem_Gethdr(true);
            if (std::exchange(opening_, false) && type == ZRQINIT)
                continue;
            switch (type) {
            case ZSINIT:
                takeSenderOptions();
                break;
            case ZFILE:
                conversion_ = link_.header.zf0;
                if (link_.J697_Zmodem_Rxdata(kLongestSubpacket) == ZCRCW)
                    return ZFILE;
                link_.J697_Zmodem_Sxhexhdr(ZNAK, {});
                break;
            case ZFREECNT:
                link_.J697_Zmodem_Sxhexhdr(ZACK, Header::at(kUnlimitedSpace));
                break;
            case ZCOMPL:
                break;
            case ZFIN:
                link_.J697_Zmodem_Sxhexhdr(ZFIN, {});
                return ZCOMPL;
            case kInterrupted:
                return kInterrupted;
            case ZCOMMAND:
                logNotImplemented("ZCOMMAND command uploads");
                return kError;
            case ZCAN:
                _kernel_error_log(kSenderCancelled);
                return kError;
            default:
                return std::nullopt;
            }
        }
    }

    void takeSenderOptions()
    {
        link_.controlsAreEscaped = (link_.header.zf0 & kEscapeControls) != 0;
        if (link_.J697_Zmodem_Rxdata(kLongestAttention) != ZCRCW) {
            link_.J697_Zmodem_Sxhexhdr(ZNAK, {});
            return;
        }
        attention_ = fieldText(asText(link_.data()));
        link_.J697_Zmodem_Sxhexhdr(ZACK, Header::at(1));
    }

    /// Takes the name from the file's information. False when the file is refused.
    bool J697_Zmodem_Processhdr()
    {
        const std::string_view information = asText(link_.data());
        const std::string sentName(fieldText(information));
        if (link_.verbose()) {
            const std::string_view fields =
                fieldText(information.substr(std::min(sentName.size() + 1, information.size())));
            _kernel_error_log_fmt("ZModem: Downloading file(%s) bytesleft(%u)", sentName.c_str(),
                                  parseUnsigned(fields.substr(0, fields.find(' '))).value_or(kUnknownLength));
        }

        name_ = upperCase(sentName.substr(sentName.find_last_of("/\\") + 1));
        if (name_.ends_with(kCompressedExtension)) {
            _kernel_error_log("ZModem: Insufficient PRAM for compressed data storage");
            return false;
        }
        if (conversion_ == kConvertResume) {
            logNotImplemented("Crash recovery");
            return false;
        }
        return !name_.empty() && name_ != "." && name_ != "..";
    }

    /// Opens the file under a name of its own. False, with the cause in the log, when it cannot be created.
    bool beginPart(const std::string& path)
    {
        file_ = File();
        const std::optional<std::string> partial = partialPath(name_);
        partial_ = partial.value_or("");
        if (!partial) {
            _kernel_error_log_fmt("ZModem: No name is free for a part of %s", path.c_str());
            return false;
        }
        file_ = File::forWriting(partial_.c_str());
        if (!file_)
            _kernel_error_log_fmt("ZModem: Cannot create %s: %s", partial_.c_str(), errorText());
        return static_cast<bool>(file_);
    }

    /// Gives the whole file its own name. False, with the cause in the log, when it cannot have it.
    bool keepPart(const std::string& path) const
    {
        if (os::rename(partial_.c_str(), path.c_str()) == os::kOk)
            return true;
        _kernel_error_log_fmt("ZModem: Cannot rename %s to %s: %s", partial_.c_str(), path.c_str(), errorText());
        return false;
    }

    /// False ends the whole transfer.
    bool J697_Zmodem_Rxfile()
    {
        if (!J697_Zmodem_Processhdr())
            return false;
        const std::string path = kDirectory + name_;
        const bool begun = beginPart(path);
        unwritten_.clear();
        unwritten_.reserve(kWriteSize + kLongestSubpacket + 1);
        received_ = 0;
        errorsLeft_ = kErrorBudget;

        Step step = begun ? Step::askForData : Step::failed;
        while (step == Step::askForData || step == Step::awaitHeader) {
            if (step == Step::askForData)
                link_.J697_Zmodem_Sxhexhdr(ZRPOS, Header::at(received_));
            step = actOnHeader();
        }
        const bool written = writeGathered();
        if (file_.close() && written && step == Step::fileDone && keepPart(path))
            return true;
        if (begun)
            os::unlink(partial_.c_str());
        if (step == Step::skipped)
            return true;
        unfinished_ = name_;
        return false;
    }

    Step actOnHeader()
    {
        const int type = link_.J697_Zmodem_Gethdr(false);
        const bool inPlace = link_.header.position() == received_;
        switch (type) {
        case ZDATA:
            return inPlace ? receiveData() : recover("ZModem: Data has bad addr", true);
        case ZEOF:
            return inPlace ? Step::fileDone : Step::awaitHeader;
        case ZFILE:
            link_.J697_Zmodem_Rxdata(kLongestSubpacket);
            return Step::askForData;
        case ZSKIP:
            _kernel_error_log("ZModem: Sender SKIPPED file");
            return Step::skipped;
        case ZNAK:
            return recover("ZModem: Received ZNAK", false);
        case ZCAN:
        case kTimeout:
        case kError:
            return afterFailure(type);
        default:
            const std::string complaint = formatted("ZModem: Wrong header:%d", type);
            _kernel_error_log(complaint.c_str());
            return recover(complaint.c_str(), false);
        }
    }

    Step receiveData()
    {
        for (;;) {
            if (link_.verbose())
                _kernel_error_log_fmt("ZModem: Total bytes downloaded for this file: %u", received_);
            const int end = link_.J697_Zmodem_Rxdata(kLongestSubpacket);
            // The link has logged a cancel within the data.
            if (end < ZCRCE)
                return afterFailure(end, end == ZCAN);
            if (!J697_Zmodem_Putsec())
                return Step::failed;

            errorsLeft_ = kErrorBudget;
            if (end == ZCRCW || end == ZCRCG)
                link_.J697_Zmodem_Write(XON);
            if (end == ZCRCW || end == ZCRCQ)
                link_.J697_Zmodem_Sxhexhdr(ZACK, Header::at(received_));
            if (end == ZCRCW || end == ZCRCE)
                return Step::awaitHeader;
        }
    }

    bool J697_Zmodem_Putsec()
    {
        unwritten_.insert(unwritten_.end(), link_.data().begin(), link_.data().end());
        received_ += link_.data().size();
        return unwritten_.size() < kWriteSize || writeGathered();
    }

    bool writeGathered()
    {
        const bool written = !file_ || file_.write(unwritten_);
        unwritten_.clear();
        if (!written) {
            _kernel_error_log_fmt("ZModem: Writing %s failed: %s", partial_.c_str(), errorText());
            os::printf("ZPS: file %s write failed\n", name_.c_str());
        }
        return written;
    }

    Step afterFailure(int failure, bool logged = false)
    {
        if (failure != ZCAN)
            return recover(failure == kTimeout ? kReadTimeout : kPersistentError, failure != kTimeout);
        if (!logged)
            _kernel_error_log(kSenderCancelled);
        return Step::failed;
    }

    /// Spends one error. The complaint is logged when there was none left.
    Step recover(const char* complaint, bool interruptSender)
    {
        if (errorsLeft_-- == 0) {
            _kernel_error_log(complaint);
            return Step::failed;
        }
        if (interruptSender)
            link_.J697_Zmodem_Putstr(attention_);
        link_.J697_Zmodem_FlusGarbage();
        return Step::askForData;
    }

    ReceiverLink& link_;
    bool opening_ = true;
    std::string attention_;
    std::uint8_t conversion_ = 0;
    std::string name_;
    std::string partial_;
    std::string unfinished_;
    File file_;
    std::vector<std::uint8_t> unwritten_;
    std::uint32_t received_ = 0;
    int errorsLeft_ = 0;
};

} // namespace

Reception receiveFiles(ReceiverLink& link)
{
    return Receiver(link).J697_Zmodem_Rxfiles();
}

} // namespace korva::zmodem
