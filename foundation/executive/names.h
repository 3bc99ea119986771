/// The 4-byte names of processes, exchanges and semaphores, and their text forms.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korva {

/// Four characters, or an application id (type letter, number, character, instance) when the top bit is set.
struct p2vName {
    std::array<std::uint8_t, 4> bytes;

    p2vName() = default;
    constexpr p2vName(const char (&text)[5]) : p2vName(fromText(text)) {}

    /// The first four characters; a shorter text is filled with NULs.
    static constexpr p2vName fromText(std::string_view text)
    {
        p2vName name{};
        for (std::size_t i = 0; i < name.bytes.size() && i < text.size(); ++i)
            name.bytes[i] = static_cast<std::uint8_t>(text[i]);
        return name;
    }
    static p2vName fromWord(std::uint32_t word);

    [[nodiscard]] std::uint32_t word() const;
    [[nodiscard]] constexpr bool empty() const { return bytes[0] == 0; }
    [[nodiscard]] constexpr bool encoded() const { return (bytes[0] & 0x80) != 0; }
    constexpr bool operator==(const p2vName&) const = default;
};
static_assert(sizeof(p2vName) == 4);

/// A buffer for a name as text, terminator included.
constexpr std::size_t kNameTextSize = 16;
/// Where a call takes a partition number.
constexpr int kOwnPartition = -1;

/// "ROOT" or "A685-R-00"; with several partitions behind "{1}" to "{5}", or "{*}" for a global name.
std::string nameText(p2vName name, int partition = kOwnPartition);
/// Both store `nameText` in a buffer of `kNameTextSize` and return its length.
int p2vDecodeName(p2vName name, char* text, int partition);
int pe_name_to_string(p2vName name, char* text);
/// The text without the "{1}", "{*}" or "{?}" that `nameText` puts before it, whichever kind of configuration is
/// loaded now: a text keeps the form it was given.
std::string_view withoutPartitionPrefix(std::string_view text);

/// Makes the name an application id with this type letter; anything but a letter counts as 'Z'. Returns `name`.
p2vName* pe_SetApplType(p2vName* name, char letter);
/// The low 10 bits of the number count.
p2vName genApplID_p(char letter, unsigned number, char character, std::uint8_t instance);

/// The application that a process of this name starts in a multi-partition system, or null.
const char* getMultiAutoStartName(const char* name);

/// Names that are always looked up in partition 0.
bool isGlobalProcessName(p2vName name);
bool isGlobalExchangeName(p2vName name);

} // namespace korva
