/// How the board's firmware finds the version marks in the images it runs: the kernel's board-support revision, the
/// boot ROM's version and the expansion card's FPGA version. Each takes the image's bytes, so that a packer can read
/// an image as the board will before it is delivered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

/// How much of the boot flash the boot ROM's version is looked for in.
constexpr std::size_t kBootromVersionWindow = 2 * 1024 * 1024;

struct FpgaVersion {
    std::uint8_t major;
    std::uint8_t minor;
};

/// What follows `os::kBspRevisionMarker`, up to a line feed, a NUL or an erased byte, and at most 40 characters.
/// Empty when there is no mark.
std::string bspRevisionIn(std::string_view kernelImage);
/// The same behind `os::kBootromVersionMarker`, in the boot flash's first `kBootromVersionWindow` bytes. Empty when
/// there is none.
std::string bootromVersionIn(std::string_view bootFlash);
/// The two numbers behind `os::kFpgaVersionMarker`; nothing when the image has no such mark.
std::optional<FpgaVersion> fpgaVersionIn(std::string_view fpgaImage);
/// The text that `fpgaVersionIn` reads its numbers from, as the image writes them: "300.1" where the card, whose
/// numbers are bytes, gives 44.1. Empty when it finds no version.
std::string fpgaVersionMarkIn(std::string_view fpgaImage);

} // namespace host
