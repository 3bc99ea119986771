/// Reads gzip members (RFC 1952) through a caller's file functions. Input that is no gzip at all is copied as it is.
#pragma once

#include "foundation/memory/heap.h"
#include "foundation/support/guards.h"
#include "monitor/transfer/decompression.h"

#include <zlib.h>

#include <optional>
#include <span>
#include <string>

namespace korva {

class GzipReader : Pinned {
public:
    static constexpr std::size_t kPieceSize = 16384;

    /// The functions may be replaced while one of them runs.
    explicit GzipReader(const zlib_file_ops& functions) : functions_(functions) {}

    /// After a success `gzclose` must follow. A failure is logged.
    [[nodiscard]] bool gzopen(const std::string& path);
    /// The number of bytes stored; 0 at the end; -1 for damaged or truncated input.
    [[nodiscard]] int gzread(std::span<std::uint8_t> output);
    /// The path and what is wrong with it.
    [[nodiscard]] std::string gzerror() const;
    /// False when the input was not sound, or does not close.
    bool gzclose();

private:
    enum class Stage { member, transparent, end, failed };

    bool haveInput();
    std::optional<std::uint8_t> get_byte();
    template <typename Record>
    bool get(Record& record);
    bool skipOptionalFields(std::uint8_t flags);
    Stage check_header(bool first);
    Stage checkTrailer();
    Stage inflateSome();
    Stage copySome();
    Stage failure(const char* reason);

    const zlib_file_ops& functions_;
    std::string path_;
    void* file_ = nullptr;
    Buffer input_;
    bool endOfInput_ = false;
    z_stream stream_{};
    Stage stage_ = Stage::end;
    std::optional<std::uint8_t> heldBack_; ///< A first byte that only looked like the start of a member.
    uLong crc_ = 0;
    const char* error_ = "";
};

} // namespace korva
