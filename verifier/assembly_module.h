#pragma once

#include "win32.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

namespace ResourceUtils {

enum class TAssemblyModuleOption { moAutoLoad };

/// The full name under which the loader will take the file, so that every other step can open it by the same name.
/// Empty where the loader would take none: a full path of MAX_PATH characters or more, which it refuses even where
/// other calls open the file, or a name in the device namespace (`\\.\`), where "CON" and "COM1" lead too.
[[nodiscard]] std::wstring nameForLoader(const std::wstring& path);

/// A container, opened as data: none of its code ever runs. Signatures are not this class's concern.
/// docs/verifier.md describes the format.
class TAssemblyModule {
public:
    /// With `AAutoLoad` the container is loaded at once, which may throw.
    TAssemblyModule(std::wstring AExeFile, bool AAutoLoad);

    /// Does nothing if the container is loaded already. Throws Error on failure.
    void Load();
    void Unload() { FHandle.reset(); }
    [[nodiscard]] bool IsLoaded() const { return FHandle != nullptr; }
    [[nodiscard]] HMODULE Handle() const { return FHandle.get(); }

    [[nodiscard]] const std::wstring& AssemblyFile() const { return FAssemblyFile; }
    /// Unloads the container, unless `Value` is the present path in any letter case.
    void SetAssemblyFile(const std::wstring& Value);

    /// False when the carried file or the metadata lies in the file but not wholly within the bytes that its signature
    /// covers, so that it may have been changed since it was signed. What lies beyond the file is left to extraction.
    [[nodiscard]] bool CarriesOnlySignedBytes() const;

    /// Writes the carried file into the folder, and leaves the result in exitCode. A resource that does not lie
    /// wholly within the loaded file is none. Throws Error if the metadata is cut short.
    [[nodiscard]] bool ExtractContents(const std::wstring& targetFolder);

    /// The carried file's name, and its size in bytes. Empty and -1 until an extraction has read them.
    [[nodiscard]] const std::wstring& FileName() const { return FFileName; }
    [[nodiscard]] std::int32_t FileSize() const { return FBytes; }

    /// Makes the named file the one that the loaded container carries. Afterwards the container is unloaded and has
    /// to be signed. Throws Error if the update cannot start; once it has, a message box tells how it ended, and the
    /// result is whether it succeeded.
    [[nodiscard]] bool UpdateMetaData(const std::wstring& FileName);

    /// Reads the stream from its start to its end; no stream gives no bytes. Throws Error on failure.
    static void StreamToByteArray(std::istream* stream, std::vector<std::byte>& bytes);

private:
    void AfterConstruction();

    std::set<TAssemblyModuleOption> FOptions;
    Owned<HMODULE, FreeLibrary> FHandle;
    std::uint64_t FLoadedSize = 0; ///< Of the file, when it was loaded.
    std::wstring FAssemblyFile;
    std::wstring FFileName;
    std::int32_t FBytes = -1;
};

} // namespace ResourceUtils
