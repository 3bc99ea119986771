#include "assembly_module.h"

#include "message_box.h"
#include "metadata.h"
#include "output_file.h"
#include "result.h"

#include <imagehlp.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <span>

namespace ResourceUtils {
namespace {

using Bytes = std::span<const std::byte>;

struct Resource {
    const wchar_t* type;
    const wchar_t* name;
    WORD language; ///< For writing. Reading takes whichever language Windows prefers.
};

const Resource kCarriedFile = {RT_RCDATA, L"FILE_DATA", LANG_NEUTRAL};
const Resource kMetadataBlock = {RT_STRING, MAKEINTRESOURCEW(63), LANG_ENGLISH};

/// The loader marks a module that it mapped as data in the low bits of its handle.
constexpr ULONG_PTR kDataFileMarks = 3;

/// What the loader mapped for the container. Loaded as data, that is the file as it is; but a module that this process
/// already runs, a system library say, is given as its image.
Bytes loadedImage(HMODULE module, std::uint64_t fileSize)
{
    const auto address = reinterpret_cast<ULONG_PTR>(module);
    const auto* base = reinterpret_cast<const std::byte*>(address & ~kDataFileMarks);
    if (address & kDataFileMarks)
        return Bytes(base, fileSize);

    std::size_t size = 0;
    MEMORY_BASIC_INFORMATION region{};
    while (VirtualQuery(base + size, &region, sizeof region) == sizeof region && region.AllocationBase == base &&
           region.State == MEM_COMMIT)
        size += region.RegionSize;
    return Bytes(base, size);
}

/// The container states where each resource lies and how long it is. A damaged one may point beyond itself.
bool liesWithin(Bytes part, Bytes whole)
{
    const auto start = reinterpret_cast<std::uintptr_t>(part.data());
    const auto begin = reinterpret_cast<std::uintptr_t>(whole.data());
    return start >= begin && start - begin <= whole.size() && part.size() <= whole.size() - (start - begin);
}

/// A record that the file places at `offset`, if it lies wholly within.
template <typename Record>
std::optional<Record> recordAt(Bytes file, std::uint64_t offset)
{
    if (offset > file.size() || sizeof(Record) > file.size() - offset)
        return std::nullopt;
    Record record;
    std::memcpy(&record, file.data() + offset, sizeof record);
    return record;
}

/// Where a part lies in the whole, as offsets from its start.
struct Stretch {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;

    bool overlaps(const Stretch& other) const { return begin < other.end && other.begin < end; }
};

Stretch stretchOf(Bytes part, Bytes whole)
{
    const auto begin =
        std::uint64_t(reinterpret_cast<std::uintptr_t>(part.data()) - reinterpret_cast<std::uintptr_t>(whole.data()));
    return {begin, begin + part.size()};
}

/// The bytes that a signature covers, as far as any resource may lie.
struct SignedPart {
    Bytes upToTable;                  ///< The file up to its certificate table, which a signed file keeps at its end.
    std::array<Stretch, 2> leftOut{}; ///< The headers' checksum and the table's place, which no signature covers.

    bool covers(Bytes part) const
    {
        if (!liesWithin(part, upToTable))
            return false;
        const Stretch taken = stretchOf(part, upToTable);
        return std::ranges::none_of(leftOut, [&](const Stretch& field) { return field.overlaps(taken); });
    }
};

/// The signature leaves out the checksum and the table's place wherever the optional header puts them, whatever the
/// headers say of their own size: a section may well map the headers' bytes. Covers nothing where the headers do not
/// say where the table lies.
SignedPart signedPart(Bytes file)
{
    const auto dos = recordAt<IMAGE_DOS_HEADER>(file, 0);
    if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew < 0)
        return {};
    const std::uint64_t optional = std::uint64_t(dos->e_lfanew) + offsetof(IMAGE_NT_HEADERS32, OptionalHeader);
    const auto magic = recordAt<WORD>(file, optional);
    std::uint64_t directories = 0;
    std::optional<IMAGE_DATA_DIRECTORY> table;
    if (const auto pe32 = recordAt<IMAGE_OPTIONAL_HEADER32>(file, optional);
        magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC && pe32) {
        directories = optional + offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory);
        if (pe32->NumberOfRvaAndSizes > IMAGE_DIRECTORY_ENTRY_SECURITY)
            table = pe32->DataDirectory[IMAGE_DIRECTORY_ENTRY_SECURITY];
    } else if (const auto pe64 = recordAt<IMAGE_OPTIONAL_HEADER64>(file, optional);
               magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC && pe64) {
        directories = optional + offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory);
        if (pe64->NumberOfRvaAndSizes > IMAGE_DIRECTORY_ENTRY_SECURITY)
            table = pe64->DataDirectory[IMAGE_DIRECTORY_ENTRY_SECURITY];
    } else {
        return {};
    }
    static_assert(offsetof(IMAGE_OPTIONAL_HEADER32, CheckSum) == offsetof(IMAGE_OPTIONAL_HEADER64, CheckSum));
    const std::uint64_t checksum = optional + offsetof(IMAGE_OPTIONAL_HEADER32, CheckSum);
    const std::uint64_t tablePlace = directories + IMAGE_DIRECTORY_ENTRY_SECURITY * sizeof(IMAGE_DATA_DIRECTORY);

    // The table's place is a file offset, not an address.
    const std::uint64_t signedEnd = table && table->VirtualAddress != 0 ? table->VirtualAddress : file.size();
    if (signedEnd > file.size())
        return {};
    return {
        file.first(signedEnd),
        {Stretch{checksum, checksum + sizeof(DWORD)}, Stretch{tablePlace, tablePlace + sizeof(IMAGE_DATA_DIRECTORY)}}};
}

/// An entry of a resource directory as the file holds it: the number or name that it is found by, and where it leads,
/// from the start of the root directory.
struct DirectoryEntry {
    DWORD name;
    DWORD offset;
};
constexpr DWORD kNamedOrDeeper = 0x80000000; ///< In `name`, a name's place; in `offset`, another directory's.

/// The directories by which the loader finds a resource's entry: by its type, by its name, and then in any language.
/// Each directory, and each entry on the way, lies where the container puts it, which may well be bytes that no
/// signature covers: those at the end of the certificate table, say. The loader would follow them to other signed
/// bytes, so that the signature would stand behind whatever they chose.
class ResourceTree {
public:
    ResourceTree(Bytes image, const SignedPart& covered, std::uint64_t root, const Resource& resource)
        : image_(image), covered_(covered), root_(root), resource_(resource)
    {
    }

    /// False when a way from the root to the entry at `target` passes over bytes that the signature does not cover.
    bool signedOnTheWayTo(std::uint64_t target) { return wayFrom(root_, kTypes, target) != Way::unsigned_; }

private:
    enum class Way { none, signedOnly, unsigned_ };
    enum Level { kTypes, kNames, kLanguages };

    Way wayFrom(std::uint64_t directory, int level, std::uint64_t target) const
    {
        const auto header = recordAt<IMAGE_RESOURCE_DIRECTORY>(image_, directory);
        if (!header)
            return Way::none;
        const bool headerSigned = signs(directory, sizeof(IMAGE_RESOURCE_DIRECTORY));
        const unsigned count = header->NumberOfNamedEntries + header->NumberOfIdEntries;
        Way way = Way::none;
        for (unsigned i = 0; i < count && way != Way::unsigned_; ++i) {
            const std::uint64_t place = directory + sizeof(IMAGE_RESOURCE_DIRECTORY) + i * sizeof(DirectoryEntry);
            const auto entry = recordAt<DirectoryEntry>(image_, place);
            if (!entry)
                break;
            if (!mayBeSought(level, entry->name))
                continue;
            const std::uint64_t next = root_ + (entry->offset & ~kNamedOrDeeper);
            const bool deeper = (entry->offset & kNamedOrDeeper) != 0;
            const Way below = level == kLanguages ? (!deeper && next == target ? Way::signedOnly : Way::none)
                              : deeper            ? wayFrom(next, level + 1, target)
                                                  : Way::none;
            if (below == Way::none)
                continue;
            const bool signedHere = headerSigned && signs(place, sizeof(DirectoryEntry)) && nameSigned(entry->name);
            way = below == Way::unsigned_ || !signedHere ? Way::unsigned_ : Way::signedOnly;
        }
        return way;
    }

    /// Whether the loader may take the entry for the resource's type, or its name. Of names, any counts.
    bool mayBeSought(int level, DWORD name) const
    {
        const wchar_t* sought = level == kTypes ? resource_.type : level == kNames ? resource_.name : nullptr;
        if (!sought)
            return true;
        return IS_INTRESOURCE(sought) ? name == reinterpret_cast<ULONG_PTR>(sought) : (name & kNamedOrDeeper) != 0;
    }

    /// A name lies at its place as its length in characters and then the characters.
    bool nameSigned(DWORD name) const
    {
        if ((name & kNamedOrDeeper) == 0)
            return true;
        const std::uint64_t place = root_ + (name & ~kNamedOrDeeper);
        const auto length = recordAt<WORD>(image_, place);
        return length && signs(place, sizeof(WORD) + std::uint64_t(*length) * sizeof(WCHAR));
    }

    /// What does not lie within the file at all is damage, which extraction reports.
    bool signs(std::uint64_t offset, std::uint64_t size) const
    {
        return offset > image_.size() || size > image_.size() - offset || covered_.covers(image_.subspan(offset, size));
    }

    Bytes image_;
    const SignedPart& covered_;
    std::uint64_t root_;
    const Resource& resource_;
};

/// False when the resource, the entry that places it, or the directories that lead to that, lie in the file but not
/// wholly within the signed part. What does not lie within the file at all is damage, which extraction reports.
bool residesInSignedPart(HMODULE module, Bytes image, const SignedPart& covered, const std::uint64_t* root,
                         const Resource& resource)
{
    const HRSRC found = FindResourceW(module, resource.name, resource.type);
    const Bytes entry(reinterpret_cast<const std::byte*>(found), sizeof(IMAGE_RESOURCE_DATA_ENTRY));
    if (!found || !liesWithin(entry, image))
        return true;
    if (!covered.covers(entry))
        return false;
    if (root && !ResourceTree(image, covered, *root, resource).signedOnTheWayTo(stretchOf(entry, image).begin))
        return false;
    const DWORD size = SizeofResource(module, found);
    const HGLOBAL loaded = size == 0 ? nullptr : LoadResource(module, found);
    if (!loaded)
        return true;
    const Bytes bytes(static_cast<const std::byte*>(LockResource(loaded)), size);
    return !liesWithin(bytes, image) || covered.covers(bytes);
}

/// The bytes stay valid while the module is loaded.
std::optional<Bytes> readResource(HMODULE module, Bytes image, const Resource& resource)
{
    // What Windows finds is the resource's entry, which the container places where it likes, even beyond itself.
    const HRSRC found = FindResourceW(module, resource.name, resource.type);
    const Bytes entry(reinterpret_cast<const std::byte*>(found), sizeof(IMAGE_RESOURCE_DATA_ENTRY));
    if (!found || !liesWithin(entry, image))
        return std::nullopt;
    // An empty resource may start where its section ends, and Windows will not load what lies beyond a section.
    const DWORD size = SizeofResource(module, found);
    if (size == 0)
        return Bytes();
    const HGLOBAL loaded = LoadResource(module, found);
    if (!loaded)
        return std::nullopt;
    const Bytes bytes(static_cast<const std::byte*>(LockResource(loaded)), size);
    return liesWithin(bytes, image) ? std::optional(bytes) : std::nullopt;
}

bool writeResource(HANDLE update, const Resource& resource, Bytes bytes)
{
    // A null pointer would ask for the resource to be deleted.
    std::byte nothing{};
    void* data = bytes.empty() ? &nothing : const_cast<std::byte*>(bytes.data());
    return UpdateResourceW(update, resource.type, resource.name, resource.language, data, bytes.size());
}

/// One update for both, so that the metadata never describes another file than the one carried.
/// Returns the error that ended it, if any.
std::optional<DWORD> replaceResources(const std::wstring& container, Bytes metadataBlock, Bytes carriedFile)
{
    const HANDLE update = BeginUpdateResourceW(container.c_str(), /*bDeleteExistingResources=*/FALSE);
    if (!update)
        throw Error{systemErrorText()};

    if (!writeResource(update, kMetadataBlock, metadataBlock) || !writeResource(update, kCarriedFile, carriedFile)) {
        // Wine refuses an empty resource without giving a reason.
        const DWORD error = GetLastError() == ERROR_SUCCESS ? ERROR_INVALID_DATA : GetLastError();
        EndUpdateResourceW(update, /*fDiscard=*/TRUE);
        return error;
    }
    if (!EndUpdateResourceW(update, /*fDiscard=*/FALSE))
        return GetLastError();
    return std::nullopt;
}

constexpr std::wstring_view kDeviceNamespace = L"\\\\.\\";

/// The loader looks for a relative name along its search path, and adds ".dll" to a name without a dot. Either way
/// it could come back with another file than the one that was verified.
std::wstring exactNameForLoader(const std::wstring& path)
{
    const std::wstring full = fullPath(path);
    return finalComponent(full).find(L'.') == full.npos ? full + L'.' : full;
}

std::optional<std::uint64_t> sizeOfFile(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes))
        return std::nullopt;
    return std::uint64_t{attributes.nFileSizeHigh} << 32 | attributes.nFileSizeLow;
}

} // namespace

std::wstring nameForLoader(const std::wstring& path)
{
    const std::wstring name = exactNameForLoader(path);
    const bool device = name.size() >= kDeviceNamespace.size() &&
                        equalIgnoringCase(std::wstring_view(name).substr(0, kDeviceNamespace.size()), kDeviceNamespace);
    return name.size() < MAX_PATH && !device ? name : std::wstring();
}

TAssemblyModule::TAssemblyModule(std::wstring AExeFile, bool AAutoLoad) : FAssemblyFile(std::move(AExeFile))
{
    if (AAutoLoad)
        FOptions.insert(TAssemblyModuleOption::moAutoLoad);
    AfterConstruction();
}

void TAssemblyModule::AfterConstruction()
{
    if (FOptions.contains(TAssemblyModuleOption::moAutoLoad))
        Load();
}

void TAssemblyModule::Load()
{
    if (IsLoaded())
        return;
    if (FAssemblyFile.empty())
        throw Error{L"Executable file not specified"};
    if (!fileExists(FAssemblyFile))
        throw Error{FAssemblyFile + L" is not found"};

    const std::wstring name = exactNameForLoader(FAssemblyFile);
    const auto size = sizeOfFile(name);
    FHandle.reset(size ? LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE) : nullptr);
    if (!IsLoaded()) {
        const std::wstring cause = systemErrorText();
        throw Error{L"Can not load " + FAssemblyFile + L"\r\nSystem giving error message: " + cause};
    }
    FLoadedSize = *size;
}

void TAssemblyModule::SetAssemblyFile(const std::wstring& Value)
{
    if (equalIgnoringCase(Value, FAssemblyFile))
        return;
    FAssemblyFile = Value;
    Unload();
}

bool TAssemblyModule::CarriesOnlySignedBytes() const
{
    if (!IsLoaded())
        return true;
    const Bytes image = loadedImage(Handle(), FLoadedSize);
    // A module that this process runs is mapped as its image: headers and sections, which the signature covers whole.
    const bool asData = reinterpret_cast<ULONG_PTR>(Handle()) & kDataFileMarks;
    const SignedPart covered = asData ? signedPart(image) : SignedPart{image};
    ULONG size = 0;
    const void* directory = ImageDirectoryEntryToData(const_cast<std::byte*>(image.data()), /*MappedAsImage=*/!asData,
                                                      IMAGE_DIRECTORY_ENTRY_RESOURCE, &size);
    const Bytes rootHeader(static_cast<const std::byte*>(directory), sizeof(IMAGE_RESOURCE_DIRECTORY));
    const bool rooted = directory && liesWithin(rootHeader, image);
    const std::uint64_t root = rooted ? stretchOf(rootHeader, image).begin : 0;
    return std::ranges::all_of(std::initializer_list<Resource>{kCarriedFile, kMetadataBlock}, [&](const Resource& r) {
        return residesInSignedPart(Handle(), image, covered, rooted ? &root : nullptr, r);
    });
}

bool TAssemblyModule::ExtractContents(const std::wstring& targetFolder)
{
    FFileName.clear();
    FBytes = -1;
    exitCode = Result::NothingToExtract;
    if (!IsLoaded())
        return false;

    const Bytes image = loadedImage(Handle(), FLoadedSize);
    const auto contents = readResource(Handle(), image, kCarriedFile);
    if (!contents)
        return false;
    FBytes = static_cast<std::int32_t>(contents->size());

    const auto block = readResource(Handle(), image, kMetadataBlock);
    if (!block)
        return false;
    FFileName = finalComponent(parseMetadata(*block)[kFileNameEntry]);

    const bool written = writeOutputFile(targetFolder, FFileName, *contents);
    exitCode = written ? Result::Success : Result::OutputFailed;
    return written;
}

bool TAssemblyModule::UpdateMetaData(const std::wstring& FileName)
{
    // Read once, so that the digest is that of the very bytes that go in.
    std::ifstream file(std::filesystem::path(FileName), std::ios::binary);
    if (!file)
        throw Error{L"Can not open " + FileName};
    std::vector<std::byte> contents;
    StreamToByteArray(&file, contents);

    if (!IsLoaded())
        throw Error{systemErrorText(ERROR_INVALID_HANDLE)};
    const auto block = readResource(Handle(), loadedImage(Handle(), FLoadedSize), kMetadataBlock);
    if (!block)
        throw Error{systemErrorText()};

    Metadata metadata = parseMetadata(*block);
    metadata[kFileNameEntry] = finalComponent(FileName);
    metadata[kDigestEntry] = digestText(contents);

    Unload(); // A loaded file cannot be written.
    const auto error = replaceResources(FAssemblyFile, serialiseMetadata(metadata), contents);
    showMessage(MessageKind::Plain, error ? systemErrorText(*error) : L"Done!");
    return !error;
}

void TAssemblyModule::StreamToByteArray(std::istream* stream, std::vector<std::byte>& bytes)
{
    bytes.clear();
    if (!stream)
        return;

    const std::streamoff size = stream->seekg(0, std::ios::end).tellg();
    if (size > std::numeric_limits<std::int32_t>::max())
        throw Error{systemErrorText(ERROR_FILE_TOO_LARGE)};
    if (size > 0)
        bytes.resize(size);
    if (!stream->seekg(0).read(reinterpret_cast<char*>(bytes.data()), bytes.size()))
        throw Error{systemErrorText(ERROR_READ_FAULT)};
}

} // namespace ResourceUtils
