/*
 * Keeps three volumes as host directories and translates the controller's paths into host paths.
 * powerOnVolumes restores each volume's format and registers openFile; after that locate is the
 * way in, picking the volume by the path's first name and checking each further name. The volume
 * in RAM also caches its directory entries and its byte count, which the code that changes files
 * has to keep current through entryMade, entryRemoved and bytesStored. Dismounting or wiping a
 * volume raises its generation, which invalidates its open files.
 */
#include "platform/host/storage/volumes.h"

#include "os/files.h"
#include "platform/host/board/settings.h"
#include "platform/host/io/device.h"
#include "platform/host/kernel/scheduler.h"
#include "platform/host/storage/open_file.h"
#include "platform/host/storage/power.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <vector>

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kRamDiskSize = 128 * 1024 * 1024;
// Indexed by Format when written and searched when read back, so the order must match the
// enumerators.
constexpr std::array<std::string_view, 4> kFormatNames = {"erased", "no-file-system", "dosfs", "hrfs"};

// The first two positions are the drive numbers that volumeOfDrive uses as an index, so the order
// matters.
std::array<Volume, 3>& volumes()
{
    static std::array<Volume, 3> all = {{
        {"tffs0", kFirmwareMediaSize, Format::dosFs, false},
        {"user", kUserMediaSize, Format::hrfs, false},
        {"ram", kRamDiskSize, Format::dosFs, true},
    }};
    return all;
}

fs::path formatFile(const Volume& volume)
{
    return boardDirectory() / (volume.name() + ".format");
}

// Without a readable format file the fallback applies, whereas an unknown word in it counts as
// erased.
Format storedFormat(const Volume& volume, Format fallback)
{
    std::string name;
    if (!(std::ifstream(formatFile(volume)) >> name))
        return fallback;
    const auto* found = std::ranges::find(kFormatNames, name);
    return found == kFormatNames.end() ? Format::erased : static_cast<Format>(found - kFormatNames.begin());
}

std::uintmax_t bytesBelow(const fs::path& directory)
{
    std::uintmax_t total = 0;
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory, ignored)) {
        if (entry.is_regular_file(ignored))
            total += entry.file_size(ignored);
    }
    return total;
}

/// The volume's name, and then the names below it.
std::vector<std::string> namesIn(const char* path)
{
    std::vector<std::string> names;
    // An absolute path replaces the current directory in this join. The size check lets ".."
    // remove names only below the volume, so "/user/a/../../b" becomes user and b.
    for (const fs::path& part : (os::currentDirectory() / fs::path(path)).relative_path()) {
        if (part != "..") {
            if (!part.empty() && part != ".")
                names.push_back(part);
        } else if (names.size() > 1) {
            names.pop_back();
        }
    }
    return names;
}

/// As the RAM disk compares names: the letters A to Z alike in either case, and every other byte as it stands.
std::string lowerCase(std::string name)
{
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

std::nullopt_t nowhere(int error)
{
    fail(error);
    return std::nullopt;
}

} // namespace

Volume::Volume(const char* name, std::uint32_t mediaSize, Format initialFormat, bool inRam)
    : name_(name), mediaSize_(mediaSize), initialFormat_(initialFormat), inRam_(inRam)
{
}

fs::path Volume::directory() const
{
    return boardDirectory() / name_;
}

std::uint32_t Volume::mediaSize() const
{
    return numberSetting(name_ + ".media_size", mediaSize_);
}

std::uint32_t Volume::capacity() const
{
    return numberSetting(name_ + ".capacity", mediaSize());
}

std::uint32_t Volume::freeSpace() const
{
    const std::uint32_t fullFrom = numberSetting(name_ + ".full_from", 0);
    // Compares the number of the coming change: with full_from = 7, the volume is full as soon as
    // 6 changes are done.
    if (fullFrom != 0 && changesSoFar() + 1 >= fullFrom)
        return 0;
    // Outside RAM the files are counted anew for each call. Limiting the sum to the capacity keeps
    // the unsigned subtraction from wrapping when the files exceed it.
    if (!inRam_)
        return capacity() - std::min<std::uintmax_t>(capacity(), bytesBelow(directory()));
    if (!bytesHeld_)
        bytesHeld_ = bytesBelow(directory());
    return capacity() - std::min<std::uintmax_t>(capacity(), *bytesHeld_);
}

bool Volume::formatFails() const
{
    return flagSetting(name_ + ".format_fails", false);
}

void Volume::powerOn()
{
    // Raises the generation even if the volume was not mounted, so streams from before the
    // power-on become stale.
    dismount();
    if (inRam_)
        wipe(initialFormat_);
    else
        format_ = storedFormat(*this, initialFormat_);
    fs::create_directories(directory());
    mounted_ = format_ != Format::erased;
}

bool Volume::mount()
{
    mounted_ = format_ != Format::erased;
    return mounted_;
}

void Volume::dismount()
{
    mounted_ = false;
    ++generation_;
}

void Volume::reformat(Format format, Format torn)
{
    // The single byte stands for the whole format: a power cut turns 1 into 0, and the volume is
    // then wiped to the torn format.
    changeBytes(1, [&](std::size_t completed) { wipe(completed != 0 ? format : torn); });
}

// Leaves mounted_ alone, so callers have to settle it: powerOn sets it afterwards, and the flash
// erase dismounts beforehand.
void Volume::wipe(Format format)
{
    format_ = format;
    ++generation_;
    forgetRecords();
    if (!inRam_)
        std::ofstream(formatFile(*this)) << kFormatNames[static_cast<std::size_t>(format)] << '\n';
    std::error_code ignored;
    fs::remove_all(directory(), ignored);
    fs::create_directory(directory(), ignored);
}

Volume::Entries* Volume::entriesOf(const fs::path& directory)
{
    if (const auto found = entries_.find(directory.string()); found != entries_.end())
        return &found->second;
    // A directory that is not there yet gets its record when it is made: one kept now would miss what a move brings.
    std::error_code ignored;
    if (!fs::is_directory(fs::symlink_status(directory, ignored)))
        return nullptr;
    Entries& entries = entries_[directory.string()];
    // Reads the directory once, at the first lookup. If the host holds two names that differ only
    // in case, the first one met is kept.
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, ignored))
        entries.try_emplace(lowerCase(entry.path().filename()), entry.path().filename());
    return &entries;
}

fs::path Volume::entryIgnoringCase(const fs::path& directory, const std::string& name)
{
    Entries* entries = entriesOf(directory);
    if (!entries)
        return directory / name;
    if (const auto found = entries->find(lowerCase(name)); found != entries->end()) {
        std::error_code ignored;
        // The record may name an entry that has since gone, so it is checked and dropped if stale.
        // For a file made as "Log.txt", a lookup of "LOG.TXT" gives "Log.txt"; with no match the
        // name keeps the caller's spelling. Checking the link itself lets locate see and refuse a
        // dangling one.
        if (fs::exists(fs::symlink_status(directory / found->second, ignored)))
            return directory / found->second;
        entries->erase(found);
    }
    return directory / name;
}

void Volume::entryMade(const fs::path& hostPath)
{
    // Overwrites an existing record, because the new entry may be spelled in another case than the
    // old one.
    if (Entries* entries = inRam_ ? entriesOf(hostPath.parent_path()) : nullptr)
        entries->insert_or_assign(lowerCase(hostPath.filename()), hostPath.filename());
}

void Volume::entryRemoved(const fs::path& hostPath)
{
    if (!inRam_)
        return;
    // A directory moved away takes the records of all that lies below it along. Whatever below it has a record, so
    // has the directory itself, since each name on the way was looked up in it.
    if (entries_.erase(hostPath.string()) != 0) {
        // The trailing separator limits the match to what lies below: removing "a" must not drop
        // the records of "ab".
        const std::string below = (hostPath / "").string();
        std::erase_if(entries_, [&](const auto& record) { return record.first.starts_with(below); });
    }
    if (const auto directory = entries_.find(hostPath.parent_path().string()); directory != entries_.end())
        directory->second.erase(lowerCase(hostPath.filename()));
}

void Volume::bytesStored(std::int64_t change)
{
    // Without a count there is nothing to adjust, since the next freeSpace reads the files as they
    // are then. A shrink larger than the count stops at 0 instead of wrapping: 100 held and a
    // change of -150 leave 0.
    if (inRam_ && bytesHeld_)
        *bytesHeld_ = change < 0 ? *bytesHeld_ - std::min<std::uintmax_t>(*bytesHeld_, -change) : *bytesHeld_ + change;
}

void Volume::forgetRecords()
{
    entries_.clear();
    bytesHeld_.reset();
}

Volume* volumeOfDrive(int drive)
{
    // The volume in RAM has no drive number. Without a board directory no drive exists, and
    // callers get null.
    const bool exists = !boardDirectory().empty() && (drive == kFirmwareDrive || drive == kUserDrive);
    return exists ? &volumes()[drive] : nullptr;
}

void powerOnVolumes()
{
    for (Volume& volume : volumes())
        volume.powerOn();
    setFileOpener(openFile);
}

void forgetVolumeRecords()
{
    for (Volume& volume : volumes())
        volume.forgetRecords();
}

std::optional<Place> locate(const char* path)
{
    const std::vector<std::string> names = path && *path != '\0' ? namesIn(path) : std::vector<std::string>();
    auto* volume = names.empty() ? volumes().end() : std::ranges::find(volumes(), names.front(), &Volume::name);
    if (volume == volumes().end())
        return nowhere(ENOENT);
    Place place{volume, volume->directory(), names.size() == 1};
    // The root needs only a mounted volume, even one without a file system; anything below it
    // needs dosFs or hrfs.
    if (!(place.isRoot ? volume->mounted() : volume->usable()))
        return nowhere(ENODEV);

    for (const std::string& name : std::span(names).subspan(1)) {
        place.hostPath = volume->inRam() ? volume->entryIgnoringCase(place.hostPath, name) : place.hostPath / name;
        // Each name is checked before the next is added, so a link in the middle of a path is
        // refused before anything is looked up through it. A name that does not exist passes,
        // which lets openFile create it.
        if (std::error_code ignored; fs::is_symlink(place.hostPath, ignored))
            return nowhere(EACCES);
    }
    return place;
}

} // namespace host
