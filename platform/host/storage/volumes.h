/// The volumes /tffs0, /user and /ram, each a plain directory in the board's directory.
///
/// Their settings, by the volume's name, and asked anew for each use:
///
///     [user]
///     capacity = 65536     ; bytes of files it holds
///     full_from = 7        ; from this change on (see power.h) it has no room left
///     media_size = 0x4000000
///     format_fails = yes
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace host {

enum class Format {
    erased,       ///< Cannot be mounted.
    noFileSystem, ///< Has only its translation layer.
    dosFs,
    hrfs,
};

class Volume {
public:
    Volume(const char* name, std::uint32_t mediaSize, Format initialFormat, bool inRam);

    /// Without the leading "/".
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] std::filesystem::path directory() const;
    /// Such a volume ignores letter case, starts empty, and is none of a power cut's business.
    [[nodiscard]] bool inRam() const { return inRam_; }
    [[nodiscard]] std::uint32_t mediaSize() const;
    [[nodiscard]] std::uint32_t capacity() const;
    [[nodiscard]] std::uint32_t freeSpace() const;
    [[nodiscard]] bool formatFails() const;

    [[nodiscard]] Format format() const { return format_; }
    [[nodiscard]] bool mounted() const { return mounted_; }
    [[nodiscard]] bool usable() const { return mounted_ && (format_ == Format::dosFs || format_ == Format::hrfs); }
    /// Changes whenever the open files of the volume become invalid.
    [[nodiscard]] unsigned generation() const { return generation_; }

    void powerOn();
    [[nodiscard]] bool mount();
    void dismount();
    /// Destroys every file. A power cut leaves the volume in the `torn` format.
    void reformat(Format format, Format torn);
    /// The same, outside any run of the board.
    void wipe(Format format);

    /// The entry of `directory` that `name` stands for, in whatever letter case it was made; `name` if there is none.
    [[nodiscard]] std::filesystem::path entryIgnoringCase(const std::filesystem::path& directory,
                                                          const std::string& name);
    /// The board made, or removed, the entry of a volume in RAM at `hostPath`.
    void entryMade(const std::filesystem::path& hostPath);
    void entryRemoved(const std::filesystem::path& hostPath);
    /// The board's files on a volume in RAM grew by that many bytes, or shrank.
    void bytesStored(std::int64_t change);
    /// Something beside the board changed the files, so what the volume recorded of them has to be looked at again.
    void forgetRecords();

private:
    /// For each directory of a volume in RAM, its entries by their names in lower case. So a lookup, and a count of the
    /// bytes held, cost the same however many files there are.
    using Entries = std::unordered_map<std::string, std::string>;

    /// Nothing for a directory that is not there.
    Entries* entriesOf(const std::filesystem::path& directory);

    std::string name_;
    std::uint32_t mediaSize_;
    Format initialFormat_;
    bool inRam_;
    Format format_ = Format::erased;
    bool mounted_ = false;
    unsigned generation_ = 0;
    std::unordered_map<std::string, Entries> entries_;
    mutable std::optional<std::uintmax_t> bytesHeld_; ///< Counted at the first need after a change from outside.
};

constexpr int kFirmwareDrive = 0;
constexpr int kUserDrive = 1;
constexpr std::uint32_t kFirmwareMediaSize = 112 * 1024 * 1024;
constexpr std::uint32_t kUserMediaSize = 96 * 1024 * 1024;
constexpr std::uint32_t kVolumeBlockSize = 128 * 1024;

/// Null when there is no such drive.
Volume* volumeOfDrive(int drive);

/// Mounts what can be mounted, empties /ram, and lets `os::open` reach the files.
void powerOnVolumes();

/// For whoever changes the volumes' files behind the board's back, as a test does.
void forgetVolumeRecords();

/// Where a path of the controller leads.
struct Place {
    Volume* volume;
    std::filesystem::path hostPath;
    bool isRoot;
};
/// Nothing, with the error number set, unless the path lies on a usable volume or names the root of a mounted one.
/// No path leaves its volume: ".." stops at the root, and the host's symbolic links are refused.
std::optional<Place> locate(const char* path);

} // namespace host
