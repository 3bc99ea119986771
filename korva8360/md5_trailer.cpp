/*
 * Writes and checks the 62-byte text trailer that carries a file's type, attributes, size and MD5
 * digest. The internal checks return a complaint as text; the public functions either print it and
 * return 0 or -1, or only ask whether it is empty. Checks on a descriptor depend on its position:
 * digesting the data leaves it just before the trailer, which the next read then takes. Digest
 * texts share one static buffer.
 */
#include "korva8360/md5_trailer.h"

#include "foundation/support/file.h"
#include "foundation/support/text.h"
#include "os/md5.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace korva {
namespace {

using Digest = std::array<std::uint8_t, kDigestSize>;
/// What is wrong with a file, as it is printed. Empty when nothing is.
using Complaint = std::string;

// Being an int, it can be negated for the seek from the end of the file and compared with signed
// read counts.
constexpr int kBlockSize = sizeof(MD5_DataBlock);
constexpr int kAnySize = -1;
// MD5_getMd5Flags reports this value as kFlagPaired, by entry 2 of its table.
constexpr int kWrittenAttributes = 2;
// The most that the eight digits of the size field can hold.
constexpr std::uint32_t kLargestDataSize = 99'999'999;
constexpr std::uint32_t kFlagsMask = 0xF;

int report(const Complaint& complaint)
{
    if (complaint.empty())
        return 0;
    os::printf("%s", complaint.c_str());
    return -1;
}

int fieldValue(const TrailerField& field, int base)
{
    // Copies the eight digits without the semicolon, because the field has no terminator for
    // strtoul to stop at. The base is explicit, so leading zeros do not make the number octal:
    // "00000010" is 10 in base 10 and 16 in base 16.
    return static_cast<int>(std::strtoul(std::string(field, sizeof field - 1).c_str(), nullptr, base));
}

Complaint checkGuards(const MD5_DataBlock& block)
{
    return block.guardbyteFirst == '[' && block.guardbyteLast == ']' ? "" : "ERROR: MD5 data block not found\n";
}

Complaint checkBlock(const MD5_DataBlock& block, int* fileType, int dataSize, const std::uint8_t* digest)
{
    // The guards come first, since without them the other fields mean nothing. Then type, size and
    // digest are compared in turn, and the first difference is the one reported.
    if (Complaint complaint = checkGuards(block); !complaint.empty())
        return complaint;

    if (fileType) {
        // The argument carries the expected type in and the found type out. The caller gets the
        // found type even when it is the wrong one, but keeps its own value when the guards are
        // missing.
        const int expected = std::exchange(*fileType, fieldValue(block.fileType, 10));
        if (expected != kAnyFileType && expected != *fileType)
            return formatted("ERROR: Incorrect file type: %d expecting: %d\n", *fileType, expected);
    }
    if (const int stated = fieldValue(block.fileSize, 10); dataSize != kAnySize && stated != dataSize)
        return formatted("ERROR: Incorrect file size: %d expecting: %d\n", stated, dataSize);

    const char* computed = MD5_toString(digest);
    // Compares a fixed 32 characters, as the digest in the block has no terminator. The computed
    // text is lower-case, so a trailer with upper-case digits does not match.
    if (std::memcmp(block.digest, computed, kDigestTextSize) != 0)
        return formatted("ERROR: MD5 digest mismatch: \n     Found[%.32s]\n Expecting[%s]\n", block.digest, computed);
    return {};
}

Complaint shortBlock(int count)
{
    return formatted("ERROR: Could not read MD5 Data Block. read:%d bytes, expected:%d, errno:%d\n", count, kBlockSize,
                     os::errnoGet());
}

Complaint checkNextBlock(int fd, int* fileType, int dataSize, const std::uint8_t* digest)
{
    MD5_DataBlock block{};
    const int count = os::read(fd, &block, sizeof block);
    return count == kBlockSize ? checkBlock(block, fileType, dataSize, digest) : shortBlock(count);
}

/// Digests all of the file but its last `spared` bytes, and tells how many that were.
Complaint digestFile(int fd, const char* path, std::uint32_t spared, std::uint32_t* size, std::uint8_t* digest)
{
    // Sparing no more than the file holds keeps the subtraction from wrapping. A file of 1062
    // bytes with 62 spared gives 1000 bytes of data; one of 40 bytes gives 0, and the trailer read
    // that follows then gets only 40 bytes and complains.
    const auto fileSize = sizeOfFile(fd);
    if (!fileSize)
        return formatted("Cannot 'stat' the file '%s'\n", path);
    *size = *fileSize - std::min(*fileSize, spared);
    return MD5_calcDigest(fd, *size, digest) == 0 ? "" : formatted("Could not initialize MD5 for file '%s'\n", path);
}

Complaint checkFile(int fd, int* fileType, const char* path, std::uint8_t* digest)
{
    std::uint32_t dataSize = 0;
    const Complaint complaint = digestFile(fd, path, kBlockSize, &dataSize, digest);
    // The trailer is read from where the digest stopped, without a seek, which is why the
    // descriptor has to start at the beginning of the file.
    return complaint.empty() ? checkNextBlock(fd, fileType, dataSize, digest) : complaint;
}

Complaint cannotOpen(const char* path)
{
    return formatted("Cannot open the file '%s'\n", path);
}

Complaint checkPath(const char* path, int fileType)
{
    const File file = File::forReading(path);
    Digest digest{};
    // Passes the address of the local copy, so the type found in the trailer is dropped here.
    return file ? checkFile(file.fd(), &fileType, path, digest.data()) : cannotOpen(path);
}

Complaint checkImage(std::span<const std::uint8_t> image, int fileType)
{
    // Must come before the subtraction below, which would wrap for an image smaller than a
    // trailer.
    if (image.size() < kBlockSize)
        return shortBlock(image.size());

    const auto data = image.first(image.size() - kBlockSize);
    os::MD5_CTX context{};
    Digest digest{};
    if (!os::MD5_Init(&context) || !os::MD5_Update(&context, data.data(), data.size()) ||
        !os::MD5_Final(digest.data(), &context))
        return "Could not initialize MD5\n";
    // The block can be viewed in place because it consists of characters only, with no padding and
    // no alignment needs.
    const auto* block = reinterpret_cast<const MD5_DataBlock*>(image.last(kBlockSize).data());
    return checkBlock(*block, &fileType, data.size(), digest.data());
}

Complaint appendBlock(const char* path, int fileType)
{
    const File file(path, os::kReadWrite);
    if (!file)
        return "ERROR: " + cannotOpen(path);
    const auto size = file.size();
    if (!size)
        return formatted("ERROR: Cannot 'stat' the file '%s'\n", path);
    Digest digest{};
    // Reading all of the file also moves the descriptor to its end, so the write below appends
    // without a seek. A trailer that is already there counts as data and gets a second one behind
    // it.
    if (MD5_calcDigest(file.fd(), *size, digest.data()) != 0)
        return formatted("Could not initialize MD5 for file '%s' for reading\n", path);

    const std::string block =
        formatted("[%08d;%08d;%08u;%s]\n", fileType, kWrittenAttributes, *size, MD5_toString(digest.data()));
    // A larger number would widen its field, since %08u sets only a minimum: a size of 100000000
    // takes nine digits and makes the block 63 characters. Nothing is written then, and the error
    // line shows 0 bytes.
    const bool fits = *size <= kLargestDataSize && block.size() == kBlockSize;
    const int written = fits ? os::write(file.fd(), block.data(), block.size()) : 0;
    if (written == kBlockSize)
        return {};
    return formatted("ERROR: Could not write MD5 Data Block. wrote:%d bytes, expected:%d, errno:%d\n", written,
                     kBlockSize, os::errnoGet());
}

} // namespace

int md5AddDataBlock(const char* path, int fileType)
{
    return report(appendBlock(path, fileType));
}

int md5AddDataBlock_VxWorks(const char* path)
{
    return md5AddDataBlock(path, kKernelFileType);
}

int md5AddDataBlock_ApplOut(const char* path)
{
    return md5AddDataBlock(path, kApplicationFileType);
}

int md5Verify_VxWorks(const char* path)
{
    return report(checkPath(path, kKernelFileType));
}

int md5Verify_ApplOut(const char* path)
{
    return report(checkPath(path, kApplicationFileType));
}

int md5Verify_Any(const char* path)
{
    return report(checkPath(path, kAnyFileType));
}

int md5VerifyFile(int fd, int expectedType, const char* path)
{
    Digest digest{};
    // The expected type is a local copy and the digest a local array, so this variant keeps only
    // the verdict.
    return md5VerifyFileHash(fd, &expectedType, path, digest.data());
}

int md5VerifyFileHash(int fd, int* fileType, const char* path, std::uint8_t* digest)
{
    return report(checkFile(fd, fileType, path, digest));
}

int md5VerifyImage(std::span<const std::uint8_t> image, int expectedType)
{
    return report(checkImage(image, expectedType));
}

bool imageVerifies(std::span<const std::uint8_t> image, int expectedType)
{
    return checkImage(image, expectedType).empty();
}

bool fileVerifies(const char* path, int expectedType)
{
    return checkPath(path, expectedType).empty();
}

int MD5_calcDigest(int fd, std::uint32_t count, std::uint8_t* digest)
{
    constexpr std::size_t kPieceSize = 16384;
    const Buffer piece(kPieceSize);
    os::MD5_CTX context{};
    if (!piece || !os::MD5_Init(&context))
        return -1;

    while (count > 0) {
        // Takes pieces of at most 16384 bytes: a count of 40000 is read as 16384, 16384 and 7232.
        // The end of the file or a read error ends the loop early, and the digest then covers what
        // was read up to there, still with a result of 0.
        const int got = os::read(fd, piece.data(), std::min<std::size_t>(count, kPieceSize));
        if (got <= 0)
            break;
        os::MD5_Update(&context, piece.data(), got);
        count -= got;
    }
    os::MD5_Final(digest, &context);
    return 0;
}

int MD5_VerifyText(int fd, int* fileType, int dataSize, const std::uint8_t* digest)
{
    return report(checkNextBlock(fd, fileType, dataSize, digest));
}

int MD5_readMd5DataBlock(int fd, MD5_DataBlock* block)
{
    // Cleared first because a short read need not set errno, and the messages below would
    // otherwise show the value of some earlier failure.
    os::errnoSet(0);
    // Moves the caller's descriptor, which stands at the end of the file after a successful read;
    // a full check afterwards needs a seek to the start.
    if (os::lseek(fd, -kBlockSize, os::Whence::end) < 0)
        return report(formatted("ERROR: Could not seek to end of file: errno:%d\n", os::errnoGet()));
    if (const int count = os::read(fd, block, sizeof *block); count != kBlockSize)
        return report(formatted("ERROR: Could not read MD5 data block. read:%d bytes, expected:%d, errno:%d\n", count,
                                kBlockSize, os::errnoGet()));
    return report(checkGuards(*block));
}

int MD5_getMD5Digest(int fd, char* digestText)
{
    MD5_DataBlock block{};
    if (MD5_readMd5DataBlock(fd, &block) != 0)
        return -1;
    std::ranges::copy(block.digest, digestText);
    return 0;
}

int MD5_getMD5Attributes(int fd, std::uint32_t* attributes)
{
    MD5_DataBlock block{};
    if (MD5_readMd5DataBlock(fd, &block) != 0)
        return -1;
    *attributes = fieldValue(block.fileAttributes, 16);
    return 0;
}

int MD5_getMd5Flags(int fd, std::uint32_t* flags)
{
    if (MD5_getMD5Attributes(fd, flags) != 0)
        return -1;
    // Indexed by the low four bits of the attributes: 0 and 1 become kFlagSingle, 2 and 3
    // kFlagPaired, so attributes of 0x12 give kFlagPaired. Values from 4 to 15 are handed back as
    // they are.
    constexpr std::uint32_t kMeanings[] = {kFlagSingle, kFlagSingle, kFlagPaired, kFlagPaired};
    *flags &= kFlagsMask;
    if (*flags < std::size(kMeanings))
        *flags = kMeanings[*flags];
    return 0;
}

const char* MD5_toString(const std::uint8_t* digest)
{
    // Shared by all callers: a second call overwrites the first text, so two digests cannot be
    // compared through two results of this function.
    static char text[kDigestTextSize + 1];
    // Each round writes two digits and a terminator, which the next round overwrites; the last one
    // uses the extra byte of the buffer.
    for (std::size_t i = 0; i < kDigestSize; ++i)
        std::snprintf(text + 2 * i, sizeof text - 2 * i, "%02x", digest[i]);
    return text;
}

int md5CompareDigest(const char* digestText, const char* path)
{
    const File file = File::forReading(path);
    Digest digest{};
    std::uint32_t size = 0;
    // Spares 0 bytes, so the digest includes the trailer and differs from the one stored inside
    // it.
    if (report(file ? digestFile(file.fd(), path, 0, &size, digest.data()) : cannotOpen(path)) != 0)
        return -1;
    // Looks at the first 32 characters only; a shorter text is unequal, and anything behind them
    // is ignored.
    return std::strncmp(digestText, MD5_toString(digest.data()), kDigestTextSize) == 0;
}

} // namespace korva
