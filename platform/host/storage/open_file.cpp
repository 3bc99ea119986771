/*
 * Opens files on the volumes and serves them as streams over host descriptors. openFile resolves
 * the path with locate, opens the host file and hands it to an OpenFile, which keeps its own
 * position and passes it to each pread and pwrite. The stream remembers the volume's generation,
 * so a dismount or reformat makes later reads, writes and status calls fail with ENODEV. Changes
 * on volumes outside RAM are announced to the power-cut counter, while those in RAM update the
 * volume's records of names and bytes.
 */
#include "platform/host/storage/open_file.h"

#include "platform/host/kernel/scheduler.h"
#include "platform/host/storage/power.h"

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace host {
namespace {

namespace fs = std::filesystem;

const char* formatName(Format format)
{
    return format == Format::hrfs ? "VNCIO" : format == Format::dosFs ? "DOSFS" : nullptr;
}

class OpenFile : public Stream {
public:
    OpenFile(Volume& volume, int hostFd, int flags, bool isDirectory)
        : volume_(volume), generation_(volume.generation()), hostFd_(hostFd), flags_(flags), isDirectory_(isDirectory)
    {
    }

    int read(std::span<std::uint8_t> buffer) override
    {
        if (stale())
            return fail(ENODEV);
        return advance(pread(hostFd_, buffer.data(), buffer.size(), position_));
    }

    int write(std::span<const std::uint8_t> data) override
    {
        if (stale() || (flags_ & os::kAccessMask) == os::kReadOnly)
            return fail(stale() ? ENODEV : EBADF);
        // Returning here keeps an empty write from counting as a change that could cut the power.
        if (data.empty())
            return 0;
        // Appending looks up the end anew for each write, so data that another descriptor added is
        // not overwritten.
        if ((flags_ & os::kAppend) != 0)
            position_ = size();
        const std::size_t fitting = lengthThatFits(data.size());
        if (fitting == 0)
            return fail(ENOSPC);
        // A short write sets the error and still returns the count: if 40 of 100 bytes fit, 40 are
        // stored and ENOSPC is left behind.
        if (fitting < data.size())
            fail(ENOSPC);

        int written = 0;
        const auto store = [&](std::size_t length) {
            written = advance(pwrite(hostFd_, data.data(), length, position_));
        };
        if (volume_.inRam()) {
            const std::int64_t before = size();
            store(fitting);
            // The volume's count covers only files found in its directories, so growth of a
            // removed file must stay out of it. Overwriting in place adds 0.
            if (named())
                volume_.bytesStored(size() - before);
        } else {
            // When the power fails in this change, store gets half the length and the call does
            // not return.
            changeBytes(fitting, store);
        }
        return written;
    }

    int seek(int offset, os::Whence whence) override
    {
        const std::int64_t origin = whence == os::Whence::start     ? 0
                                    : whence == os::Whence::current ? position_
                                                                    : size();
        // The position must fit the int that is returned. The sum is formed in 64 bits, so it
        // cannot overflow before the check, and a refused seek leaves the position alone.
        // Positions past the end are allowed.
        if (origin + offset < 0 || origin + offset > INT_MAX)
            return fail(EINVAL);
        position_ = origin + offset;
        return static_cast<int>(position_);
    }

    int select(int /*timeoutTicks*/) override { return 1; }

    // Giving up the descriptor first makes a second close fail, instead of closing an unrelated
    // file that has since got the same number.
    int close() override { return ::close(std::exchange(hostFd_, -1)) == 0 ? os::kOk : fail(errno); }

    int describe(os::FileStatus* status) const
    {
        if (stale())
            return fail(ENODEV);
        *status = {isDirectory_, isDirectory_ ? 0 : static_cast<std::uint32_t>(size()), formatName(volume_.format())};
        return os::kOk;
    }

private:
    // A generation is not restored by mounting again, so a file opened before a dismount stays
    // invalid.
    [[nodiscard]] bool stale() const { return generation_ != volume_.generation(); }
    // This moves the host descriptor's own offset, which does no harm because reads and writes
    // pass position_ explicitly.
    [[nodiscard]] std::int64_t size() const { return ::lseek(hostFd_, 0, SEEK_END); }
    /// False once the file was removed, or replaced by another of its name: its bytes go with its last descriptor.
    [[nodiscard]] bool named() const
    {
        struct stat status {};
        return ::fstat(hostFd_, &status) == 0 && status.st_nlink > 0;
    }

    [[nodiscard]] std::size_t lengthThatFits(std::size_t length) const
    {
        const auto wanted = static_cast<std::int64_t>(length);
        const std::int64_t inPlace = size() - position_;
        // Bytes that replace existing ones need no room. With size 100, position 80 and 10 bytes
        // free, a write of 50 is cut to 20 + 10 = 30. Past the end inPlace is negative, so the gap
        // uses up free space as well.
        return wanted <= inPlace ? length : std::clamp<std::int64_t>(inPlace + volume_.freeSpace(), 0, wanted);
    }

    int advance(ssize_t moved)
    {
        if (moved < 0)
            return fail(errno);
        position_ += moved;
        return static_cast<int>(moved);
    }

    Volume& volume_;
    unsigned generation_;
    int hostFd_;
    int flags_;
    bool isDirectory_;
    std::int64_t position_ = 0;
};

int hostFlags(int flags)
{
    const int access = flags & os::kAccessMask;
    // Truncation is dropped for read-only opens, where POSIX leaves its effect undefined. The
    // append flag is not passed on either, since write places the data itself.
    const bool truncates = access != os::kReadOnly && (flags & os::kTruncate) != 0;
    // Without O_NONBLOCK, a named pipe that somebody left in the directory would stop the board.
    return O_CLOEXEC | O_NONBLOCK |
           (access == os::kReadOnly    ? O_RDONLY
            : access == os::kWriteOnly ? O_WRONLY
                                       : O_RDWR) |
           ((flags & os::kCreate) != 0 ? O_CREAT : 0) | (truncates ? O_TRUNC : 0);
}

} // namespace

std::shared_ptr<Stream> openFile(const std::string& path, int flags)
{
    const auto place = locate(path.c_str());
    if (!place)
        return nullptr;
    std::error_code ignored;
    const fs::file_status before = fs::status(place->hostPath, ignored);
    // The size has to be taken before open truncates the file, or there would be nothing to
    // subtract from the volume's count.
    const std::uintmax_t sizeBefore = fs::is_regular_file(before) ? fs::file_size(place->hostPath, ignored) : 0;
    const int opening = hostFlags(flags);
    // Keeps only the flag that will have an effect: with both create and truncate given, an
    // existing file leaves O_TRUNC and a missing one O_CREAT.
    const int changes = opening & (fs::exists(before) ? O_TRUNC : O_CREAT);
    // Has to precede open, so that a power cut leaves the directory and the file's contents as
    // they were.
    if (changes != 0)
        beginDirectoryChange(*place->volume);

    const int hostFd = open(place->hostPath.c_str(), opening, 0666);
    if (hostFd < 0) {
        fail(errno);
        return nullptr;
    }
    if (changes == O_CREAT)
        place->volume->entryMade(place->hostPath);
    else if (changes == O_TRUNC)
        place->volume->bytesStored(-static_cast<std::int64_t>(sizeBefore));
    return std::make_shared<OpenFile>(*place->volume, hostFd, flags, fs::is_directory(before));
}

int describe(const Volume& volume, const fs::path& hostPath, os::FileStatus* status)
{
    std::error_code error;
    const bool isDirectory = fs::is_directory(fs::status(hostPath, error));
    // For a missing path this sets the error that is returned below; a directory skips the call
    // and reports size 0.
    const std::uintmax_t size = isDirectory ? 0 : fs::file_size(hostPath, error);
    if (error)
        return fail(error.value());
    *status = {isDirectory, static_cast<std::uint32_t>(size), formatName(volume.format())};
    return os::kOk;
}

void beginDirectoryChange(const Volume& volume)
{
    if (!volume.inRam())
        beginAtomicChange();
}

} // namespace host

int os::fstat(int fd, FileStatus* status)
{
    host::schedulingPoint();
    const auto stream = host::streamOf(fd);
    const auto* file = dynamic_cast<const host::OpenFile*>(stream.get());
    // The cast gives null both for a missing stream and for one that is no file; the stream itself
    // tells the two errors apart.
    return file ? file->describe(status) : host::fail(stream ? ENOTSUP : EBADF);
}
