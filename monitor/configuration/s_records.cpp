#include "foundation/config/config_memory.h"
#include "foundation/executive/process.h"
#include "foundation/support/file.h"
#include "foundation/support/text.h"
#include "monitor/configuration/config_image.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <numeric>

namespace korva {
namespace {

constexpr std::size_t kLongestLine = 254;
constexpr std::uint32_t kLinesPerReport = 250;
constexpr int kReportPauseTicks = 20;

/// Splits a file at line feeds and carriage returns, and passes over empty lines.
class LineReader {
public:
    enum class Result { line, end, failure };

    explicit LineReader(const File& file) : file_(file) {}

    Result next()
    {
        length_ = 0;
        for (;;) {
            if (position_ == filled_) {
                const int count = os::read(file_.fd(), block_.data(), block_.size());
                if (count < 0)
                    return Result::failure;
                if (count == 0)
                    return length_ > 0 ? Result::line : Result::end;
                position_ = 0;
                filled_ = count;
            }

            const char character = block_[position_++];
            if (character == '\n' || character == '\r') {
                if (length_ > 0)
                    return Result::line;
            } else if (length_ == line_.size()) {
                return Result::failure;
            } else {
                line_[length_++] = character;
            }
        }
    }

    [[nodiscard]] std::string_view line() const { return {line_.data(), length_}; }

private:
    const File& file_;
    std::array<char, 2048> block_{};
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    std::array<char, kLongestLine> line_{};
    std::size_t length_ = 0;
};

/// A line whose type, digits, count and checksum are right.
class SRecord {
public:
    static std::optional<SRecord> parse(std::string_view line)
    {
        if (line.size() < 2 || line.size() % 2 != 0 || upperCase(line[0]) != 'S' || (line[1] != '3' && line[1] != '9'))
            return std::nullopt;

        SRecord record;
        record.carriesData_ = line[1] == '3';
        for (const char* pair = line.data() + 2; pair != line.data() + line.size(); pair += 2)
            if (std::from_chars(pair, pair + 2, record.bytes_[record.size_++], 16).ptr != pair + 2)
                return std::nullopt;
        return record.addsUp() ? std::optional(record) : std::nullopt;
    }

    [[nodiscard]] bool carriesData() const { return carriesData_; }
    [[nodiscard]] std::uint32_t address() const { return reinterpret_cast<const DataStart*>(bytes_.data())->address; }
    [[nodiscard]] std::span<const std::uint8_t> data() const
    {
        return std::span(bytes_).subspan(sizeof(DataStart), size_ - sizeof(DataStart) - kChecksumSize);
    }

private:
    struct DataStart {
        std::uint8_t count;
        be32 address;
    };
    struct EndStart {
        std::uint8_t count;
        be16 address;
    };
    static constexpr std::size_t kChecksumSize = 1;

    [[nodiscard]] bool addsUp() const
    {
        const std::size_t shortest = (carriesData_ ? sizeof(DataStart) : sizeof(EndStart)) + kChecksumSize;
        const auto sum = static_cast<std::uint8_t>(std::accumulate(bytes_.begin(), bytes_.begin() + size_, 0));
        return size_ >= shortest && bytes_[0] == size_ - 1 && sum == 0xFF;
    }

    bool carriesData_ = false;
    std::array<std::uint8_t, kLongestLine / 2> bytes_{};
    std::size_t size_ = 0;
};

class Progress {
public:
    explicit Progress(std::uint32_t fileSize) : fileSize_(fileSize) {}

    void add(std::string_view line)
    {
        bytesRead_ += line.size();
        if (++lines_ % kLinesPerReport != 0)
            return;
        os::printf("Processed:%5.2f%%\r", static_cast<double>(bytesRead_) / fileSize_ * 100.0);
        pause_p(kReportPauseTicks);
    }

private:
    std::uint32_t fileSize_;
    std::size_t bytesRead_ = 0;
    std::uint32_t lines_ = 0;
};

bool store(const SRecord& record, ConfigImage& image)
{
    if (!record.carriesData())
        return true;
    // The last byte of configuration memory is not for loading.
    if (!inConfigMemory(record.address(), record.data().size() + 1)) {
        os::printf("DL: ERROR: Invalid S-Record address: 0x%08x\n", record.address());
        return false;
    }
    return record.data().empty() || image.write(record.address(), record.data());
}

/// The loader clears configuration memory before it writes, so a file need not give the zeros that end a
/// configuration. A file that was cut short lacks its end record, and stays as short as it is.
bool reachHeapStart(ConfigImage& image)
{
    const auto bytes = image.bytes();
    if (bytes.size() < offsetof(HeaderStart, nvram_free) + sizeof(HeaderStart::nvram_free))
        return true;
    const auto& header = *reinterpret_cast<const HeaderStart*>(bytes.data());
    // What is no configuration, or ends beyond configuration memory, is left for the check to judge.
    const std::uint32_t end = header.nvram_free;
    if (!isUsed(header) || end < kConfigBase || end > kConfigEnd)
        return true;
    return image.extendTo(end - kConfigBase);
}

std::optional<ConfigImage> readRecords(const File& file, Progress* progress, const char* endLine, int* endLineSeen)
{
    ConfigImage image;
    LineReader reader(file);
    LineReader::Result result{};
    bool closed = false;
    while ((result = reader.next()) == LineReader::Result::line) {
        if (progress)
            progress->add(reader.line());

        const auto record = SRecord::parse(reader.line());
        if (!record && endLine && reader.line() == endLine) {
            if (endLineSeen)
                *endLineSeen = 1;
            break;
        }
        if (!record || !store(*record, image))
            return std::nullopt;
        closed = !record->carriesData();
    }
    if (result == LineReader::Result::failure || (closed && !reachHeapStart(image)))
        return std::nullopt;
    return image;
}

} // namespace

std::optional<ConfigImage> readSRecordImage(const char* path, const char* endLine, int* endLineSeen)
{
    const File file = File::forReading(path);
    if (!file)
        return std::nullopt;
    if (endLine)
        return readRecords(file, nullptr, endLine, endLineSeen);

    const auto size = file.size();
    if (!size)
        return std::nullopt;
    Progress progress(*size);
    auto image = readRecords(file, &progress, nullptr, nullptr);
    os::puts(image ? "Processed:100%  " : "\nProcessing error occured");
    return image;
}

} // namespace korva
