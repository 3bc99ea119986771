/// Copying, comparing and deleting files and whole directories. Nothing is printed: a failure leaves its cause in the
/// error number.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace korva {

using FileCopier = bool(const std::string& from, const std::string& to);

/// Needs no room beside the target, which a failure removes and a power cut may tear.
[[nodiscard]] bool copyInPlace(const std::string& from, const std::string& to);
/// A failure or a power cut leaves either the old target or the new.
[[nodiscard]] bool copyAtomically(const std::string& from, const std::string& to);
/// Copies a file, or a directory's content into a directory that may exist already.
[[nodiscard]] bool copyTree(const std::string& from, const std::string& to, FileCopier* copyOne);

/// Deletes a file or a directory. True when it is gone, also if it was before.
bool deleteTree(const std::string& path);

[[nodiscard]] bool fileHolds(const std::string& path, std::span<const std::uint8_t> content);
/// Whether both exist, with the same names and the same bytes throughout.
[[nodiscard]] bool sameTree(const std::string& first, const std::string& second);

/// Where the next content of a file is prepared, to be renamed when it is whole.
std::string temporaryFor(const std::string& path);
/// Gives the temporary file its final name, durably.
[[nodiscard]] bool promoteTemporary(const std::string& path);
/// Removes what a failed write left, and keeps the error number.
void discardFile(const std::string& path);

} // namespace korva
