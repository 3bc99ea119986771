/// Firmware files and packages, made without the module's code. For the tests of the layers above korva8360.
#pragma once

#include "korva8360/md5_trailer.h"
#include "tests/support/board.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace korva::test {

inline std::string digestOf(std::string_view data)
{
    std::array<unsigned char, 16> digest{};
    EVP_Digest(data.data(), data.size(), digest.data(), nullptr, EVP_md5(), nullptr);
    std::string text;
    for (const unsigned char byte : digest)
        text += {"0123456789abcdef"[byte / 16], "0123456789abcdef"[byte % 16]};
    return text;
}

inline std::string withTrailer(const std::string& data, int fileType, const char* attributes = "00000002")
{
    std::array<char, 128> trailer{};
    std::snprintf(trailer.data(), trailer.size(), "[%08d;%s;%08zu;%s]\n", fileType, attributes, data.size(),
                  digestOf(data).c_str());
    return data + trailer.data();
}

inline std::string kernelFile(const std::string& release)
{
    return withTrailer("kernel " + release, kKernelFileType);
}

// Of a file that may be installed by itself, and of one of a pair that runs on HRFS.
inline constexpr char kSingle[] = "00000001";
inline constexpr char kPairedForHrfs[] = "00000012";

inline std::string applicationFile(const std::string& release, const char* attributes = "00000002")
{
    return withTrailer("application " + release, kApplicationFileType, attributes);
}

inline void putBank(const std::string& directory, const std::string& release)
{
    putFile(directory + "/vxWorks", kernelFile(release));
    putFile(directory + "/appl.out", applicationFile(release));
}

/// The data of the kernel and the application that the boot ROM would start, with ", " between them. Empty for none.
inline std::string bootedFirmware()
{
    const auto verified = [](const std::string& path, int fileType) {
        const std::string file = fileContent(path).value_or("");
        const std::string data = file.substr(0, file.size() - std::min(file.size(), sizeof(MD5_DataBlock)));
        const std::size_t place = data.size() + offsetof(MD5_DataBlock, fileAttributes);
        const std::string attributes = file.substr(std::min(place, file.size()), 8);
        return file == withTrailer(data, fileType, attributes.c_str()) ? data : "";
    };
    for (const std::string bank : {"/tffs0/primary", "/tffs0/secondary", "/user/primary", "/user/secondary"}) {
        std::string kernel = verified(bank + "/vxWorks", kKernelFileType);
        const std::string application = verified(bank + "/appl.out", kApplicationFileType);
        if (!kernel.empty() && !application.empty())
            return kernel.append(", ").append(application);
    }
    return "";
}

using TarMembers = std::vector<std::pair<std::string, std::string>>;

/// Only the fields that the module reads are filled in.
inline std::string tarOf(const TarMembers& members)
{
    constexpr std::size_t kBlock = 512;
    constexpr std::size_t kSizeField = 124;
    std::string archive;
    for (const auto& [name, content] : members) {
        std::string header = name;
        header.resize(kBlock);
        std::snprintf(&header[kSizeField], 12, "%011o", static_cast<unsigned>(content.size()));
        archive.append(header).append(content);
        archive.resize((archive.size() + kBlock - 1) / kBlock * kBlock);
    }
    return archive.append(2 * kBlock, '\0');
}

inline std::string packageOf(const TarMembers& members)
{
    return withTrailer(tarOf(members), kPackageFileType);
}

// Images that name their versions where the probes look.

inline std::string bootromImage(const std::string& version)
{
    return "KORVA BootROM " + version + "\n" + std::string(100, 'b');
}

inline std::string braxImage(const std::string& version)
{
    return std::string(0x1800, 'j') + "KOR Version " + version + "\n" + std::string(0x2000, 'j');
}

inline std::string eriImage(const std::string& version)
{
    return std::string(32, 'e') + "Linux-2.6.31.4 " + version + '\0' + std::string(100, 'e');
}

} // namespace korva::test
