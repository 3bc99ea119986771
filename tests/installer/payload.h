/// Gives the module under test a payload.
#pragma once

#include "foundation/support/text.h"
#include "installer/text_tables.h"
#include "tests/support/firmware.h"

#include <lz4frame.h>

#include <map>

namespace korva::test {

inline std::string frameOf(const std::string& content)
{
    LZ4F_preferences_t preferences{};
    preferences.frameInfo.contentChecksumFlag = LZ4F_contentChecksumEnabled;
    std::string frame(LZ4F_compressFrameBound(content.size(), &preferences), '\0');
    frame.resize(LZ4F_compressFrame(frame.data(), frame.size(), content.data(), content.size(), &preferences));
    return frame;
}

/// The blob has no spare byte behind it, so the sanitizer sees a read or write past its end.
inline void setTable(const std::string& name, std::string_view content)
{
    static std::map<std::string, std::vector<std::uint8_t>> blobs;
    const auto& blob = blobs[name] = std::vector<std::uint8_t>(content.begin(), content.end());
    for (TextTableEntry& row : textTable) {
        if (fieldText(row.name) == name) {
            row.start = blob.data();
            row.end = blob.data() + blob.size();
            row.size = blob.size();
        }
    }
}

/// The release "new", with the manifest that tools/make-installer writes.
inline void carryRelease(const std::string& package = packageOf({{"manifest", "comment=none, version=1\n"}}))
{
    setTable("VxWorks", frameOf(kernelFile("new")));
    setTable("ApplOut", frameOf(applicationFile("new")));
    setTable("Hsp", frameOf(package));
    setTable("Manifest", "Type=MD5File.Z, TableName=VxWorks, Location=/tffs0/primary/vxWorks, Condition=MD5Mismatch:" +
                             digestOf("kernel new") +
                             "\nType=MD5File.Z, TableName=ApplOut, Location=/tffs0/primary/appl.out, Process=APPL\n"
                             "Type=MD5File.Z, TableName=Hsp, Location=/ram/hsp.tar, Process=HSP\n");
}

} // namespace korva::test
