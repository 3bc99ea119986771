/// The trailer behind every firmware file and package, by which a file is checked without a catalogue.
///
/// Unless they say otherwise the routines return 0 or -1, and print the reason for a failure. One task at a time.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace korva {

/// Eight digits and a semicolon.
using TrailerField = char[9];

constexpr std::size_t kDigestSize = 16;
constexpr std::size_t kDigestTextSize = 2 * kDigestSize;

struct MD5_DataBlock {
    char guardbyteFirst;
    TrailerField fileType;
    TrailerField fileAttributes; ///< Hexadecimal; the other two are decimal.
    TrailerField fileSize;       ///< Of the data before the trailer.
    char digest[kDigestTextSize];
    char guardbyteLast;
    char lineFeed;
};
static_assert(sizeof(MD5_DataBlock) == 62);

constexpr int kAnyFileType = -1;
constexpr int kKernelFileType = 2;
constexpr int kApplicationFileType = 3;
constexpr int kPackageFileType = 4;

// The values of `MD5_getMd5Flags`.
constexpr std::uint32_t kFlagSingle = 1;
constexpr std::uint32_t kFlagPaired = 2; ///< Kernel and application must be installed together.

/// Appends a trailer. A failed write leaves what was written of it.
int md5AddDataBlock(const char* path, int fileType);
int md5AddDataBlock_VxWorks(const char* path);
int md5AddDataBlock_ApplOut(const char* path);

int md5Verify_VxWorks(const char* path);
int md5Verify_ApplOut(const char* path);
int md5Verify_Any(const char* path);
/// The descriptor must stand at the start of the file; `path` is for the messages.
int md5VerifyFile(int fd, int expectedType, const char* path);
/// Also hands back the trailer's type and the `kDigestSize` bytes of the computed digest.
int md5VerifyFileHash(int fd, int* fileType, const char* path, std::uint8_t* digest);
/// The same check, of a file's content in memory.
int md5VerifyImage(std::span<const std::uint8_t> image, int expectedType);

/// The checks without a message, for when a bad file is no error.
[[nodiscard]] bool imageVerifies(std::span<const std::uint8_t> image, int expectedType = kAnyFileType);
[[nodiscard]] bool fileVerifies(const char* path, int expectedType = kAnyFileType);

/// Digests up to `count` bytes from the descriptor's position.
int MD5_calcDigest(int fd, std::uint32_t count, std::uint8_t* digest);
/// Checks the trailer at the descriptor's position. `fileType` may be null, and a `dataSize` of -1 is not compared.
int MD5_VerifyText(int fd, int* fileType, int dataSize, const std::uint8_t* digest);

/// These read the trailer from the end of the file, and do not check the data against it.
int MD5_readMd5DataBlock(int fd, MD5_DataBlock* block);
/// Stores `kDigestTextSize` characters and no terminator.
int MD5_getMD5Digest(int fd, char* digestText);
int MD5_getMD5Attributes(int fd, std::uint32_t* attributes);
int MD5_getMd5Flags(int fd, std::uint32_t* flags);

/// Lower-case hexadecimal, valid until the next call.
const char* MD5_toString(const std::uint8_t* digest);
/// 1 when the digest of the whole file, trailer included, is that text, 0 when it is not, -1 on an error.
int md5CompareDigest(const char* digestText, const char* path);

} // namespace korva
