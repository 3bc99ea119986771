/// Where the firmware outside the volumes carries its version. The probes read it from flash; a packer reads an image
/// the same way before it is delivered, from the bytes that its region will hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korva {

/// A version as the probes give it: up to a NUL, and at most this long.
constexpr std::size_t kMaxVersionLength = 32;

/// The recovery image's version lies in its header; the boot monitor's is searched for from the start of its region up
/// to the end of the address space.
constexpr std::uint32_t kEriHeaderSize = 64;
constexpr std::uint32_t kBraxSearchEnd = 0xFFFFFFFF;

/// The rest of the recovery image's name, from the bytes of its region.
std::optional<std::string> eriVersionIn(std::string_view region);
/// What follows the first version marker of the boot monitor, from the bytes of its region on to the end of the
/// address space.
std::optional<std::string> braxVersionIn(std::string_view flash);
/// The expansion card's FPGA version, from the two numbers that the card reports.
std::string pmcFpgaVersionText(int major, int minor);

} // namespace korva
