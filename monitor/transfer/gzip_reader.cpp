#include "monitor/transfer/gzip_reader.h"

#include "foundation/system/error_log.h"

#include <algorithm>

namespace korva {
namespace {

using boost::endian::little_uint16_t;
using boost::endian::little_uint32_t;

constexpr std::uint8_t kMagic[] = {0x1F, 0x8B};

/// What follows the magic.
struct MemberHeader {
    static constexpr std::uint8_t kHasCrc = 0x02;
    static constexpr std::uint8_t kHasExtraField = 0x04;
    static constexpr std::uint8_t kHasName = 0x08;
    static constexpr std::uint8_t kHasComment = 0x10;
    static constexpr std::uint8_t kReserved = 0xE0;

    std::uint8_t method;
    std::uint8_t flags;
    little_uint32_t time;
    std::uint8_t extraFlags;
    std::uint8_t system;
};
static_assert(sizeof(MemberHeader) == 8);

struct MemberTrailer {
    little_uint32_t crc;
    little_uint32_t length;
};

constexpr const char* kTruncated = "unexpected end of file";

} // namespace

bool GzipReader::gzopen(const std::string& path)
{
    path_ = path;
    input_ = Buffer(kPieceSize);
    if (!input_) {
        _kernel_error_log("Couldn't allocate s");
        return false;
    }
    if (const int result = inflateInit2(&stream_, -MAX_WBITS); result != Z_OK) {
        _kernel_error_log_fmt("err=%d, s->inbuf=0x%x", result, toAddress(input_.data()));
        return false;
    }
    file_ = functions_.open(path.c_str(), "r");
    if (!file_) {
        _kernel_error_log("s->file==NULL");
        inflateEnd(&stream_);
        return false;
    }
    stage_ = check_header(true);
    return true;
}

int GzipReader::gzread(std::span<std::uint8_t> output)
{
    stream_.next_out = output.data();
    stream_.avail_out = output.size();
    while (stream_.avail_out > 0 && (stage_ == Stage::member || stage_ == Stage::transparent))
        stage_ = stage_ == Stage::member ? inflateSome() : copySome();
    return stage_ == Stage::failed ? -1 : static_cast<int>(output.size() - stream_.avail_out);
}

std::string GzipReader::gzerror() const
{
    return path_ + ": " + error_;
}

bool GzipReader::gzclose()
{
    inflateEnd(&stream_);
    return functions_.close(file_) == 0 && stage_ != Stage::failed;
}

bool GzipReader::haveInput()
{
    if (stream_.avail_in == 0 && !endOfInput_) {
        const int length = functions_.read(input_.data(), 1, kPieceSize, file_);
        stream_.next_in = input_.data();
        stream_.avail_in = std::clamp<int>(length, 0, kPieceSize);
        endOfInput_ = stream_.avail_in == 0;
    }
    return stream_.avail_in > 0;
}

std::optional<std::uint8_t> GzipReader::get_byte()
{
    if (!haveInput())
        return std::nullopt;
    --stream_.avail_in;
    return *stream_.next_in++;
}

template <typename Record>
bool GzipReader::get(Record& record)
{
    for (std::uint8_t& byte : recordBytes(record)) {
        const auto next = get_byte();
        if (!next)
            return false;
        byte = *next;
    }
    return true;
}

bool GzipReader::skipOptionalFields(std::uint8_t flags)
{
    if (little_uint16_t length{}; (flags & MemberHeader::kHasExtraField) && get(length)) {
        for (int left = length; left > 0 && get_byte(); --left)
            pause_p(1);
    }
    for (const std::uint8_t text : {MemberHeader::kHasName, MemberHeader::kHasComment}) {
        while ((flags & text) && get_byte().value_or(0) != 0) {
        }
    }
    if (little_uint16_t crc{}; flags & MemberHeader::kHasCrc)
        get(crc);
    return !endOfInput_;
}

/// Whatever follows the last member, such as padding, is ignored.
GzipReader::Stage GzipReader::check_header(bool first)
{
    const auto opening = get_byte();
    if (!opening || (*opening == kMagic[0] && !haveInput()))
        return first || opening ? failure(kTruncated) : Stage::end;
    if (*opening != kMagic[0] || *stream_.next_in != kMagic[1]) {
        heldBack_ = opening;
        return first ? Stage::transparent : Stage::end;
    }
    get_byte();

    MemberHeader header{};
    if (!get(header))
        return failure(kTruncated);
    if (header.method != Z_DEFLATED || (header.flags & MemberHeader::kReserved))
        return failure(zError(Z_DATA_ERROR));
    if (!skipOptionalFields(header.flags))
        return failure(kTruncated);
    inflateReset(&stream_);
    crc_ = 0;
    return Stage::member;
}

GzipReader::Stage GzipReader::checkTrailer()
{
    MemberTrailer trailer{};
    if (!get(trailer))
        return failure(kTruncated);
    if (trailer.crc != crc_ || trailer.length != static_cast<std::uint32_t>(stream_.total_out))
        return failure(zError(Z_DATA_ERROR));
    return check_header(false);
}

GzipReader::Stage GzipReader::inflateSome()
{
    if (!haveInput())
        return failure(kTruncated);
    const std::uint8_t* start = stream_.next_out;
    const int result = inflate(&stream_, Z_NO_FLUSH);
    crc_ = ::crc32(crc_, start, stream_.next_out - start);
    if (result == Z_STREAM_END)
        return checkTrailer();
    return result == Z_OK ? Stage::member : failure(stream_.msg ? stream_.msg : zError(result));
}

GzipReader::Stage GzipReader::copySome()
{
    const auto byte = heldBack_ ? std::exchange(heldBack_, std::nullopt) : get_byte();
    if (!byte)
        return Stage::end;
    *stream_.next_out++ = *byte;
    --stream_.avail_out;
    return Stage::transparent;
}

GzipReader::Stage GzipReader::failure(const char* reason)
{
    error_ = reason;
    return Stage::failed;
}

} // namespace korva
