/*
 * Converts 4-byte names to and from words, packed application ids and display text. The top bit of
 * the first byte selects the form: plain characters, or an id that is viewed through a `bit_cast`.
 * Display text is the bare name behind an optional partition mark, which needs the loaded
 * configuration and, by default, the caller's partition. Fixed tables settle which names are
 * global and which application a process starts.
 */
#include "foundation/executive/names.h"

#include "foundation/config/partitions.h"
#include "foundation/executive/partition.h"
#include "foundation/support/text.h"

#include <algorithm>
#include <bit>

namespace korva {
namespace {

constexpr p2vName proc_specialCaseNames[] = {"Q871", "ROOT"};
constexpr p2vName xch_specialCaseNames[] = {"q935", "TMRX", "TIDX", "VRLG", "Q871"};
/// Shown as global, whatever they name.
constexpr auto& specialCaseNames = xch_specialCaseNames;

struct AutoStart {
    p2vName process;
    const char* application;
};
constexpr AutoStart multiAutoStart[] = {{"W806", "A806"}, {"H951", "A951"}, {"T951", "A951"}, {"W837", "Q837"}};

/// An application id, field by field.
struct ApplicationId {
    // One flag bit, five letter bits and ten number bits. For `A685-R-00` the letter code is 8, so
    // the word is 0x8000 + 0x2000 + 0x02AD = 0xA2AD. Being big-endian, it puts the flag into the
    // first byte, where `encoded` looks for it.
    static constexpr std::uint16_t kEncoded = 0x8000;
    static constexpr std::uint16_t kLetterMask = 0x7C00;
    static constexpr std::uint16_t kNumberMask = 0x03FF;
    static constexpr int kLetterShift = std::countr_zero(kLetterMask);

    be16 letterAndNumber;
    char character;
    std::uint8_t instance;
};

/// The type letters, by their 5-bit code.
constexpr std::string_view kTypeLetters = "?GOW@HPXAIQYBJRZCKS[DLT\\EMU]FNV^";
// Holds as long as a partition number plus one has a single digit.
constexpr std::size_t kPrefixLength = 3;

bool isAmong(std::span<const p2vName> names, p2vName name)
{
    return std::ranges::find(names, name) != names.end();
}

std::string bareText(p2vName name)
{
    if (!name.encoded())
        return {name.bytes.begin(), name.bytes.end()};
    const auto id = std::bit_cast<ApplicationId>(name);
    // The table has 32 entries, one for each value of the five bits, so the index cannot run past
    // its end.
    const char letter = kTypeLetters[(id.letterAndNumber & ApplicationId::kLetterMask) >> ApplicationId::kLetterShift];
    return formatted("%c%03u-%c-%02u", letter, id.letterAndNumber & ApplicationId::kNumberMask, id.character,
                     id.instance);
}

std::string prefix(p2vName name, int partition)
{
    if (cfg_IsSingleNode || name.bytes[0] == '{')
        return "";
    if (partition < 0)
        partition = nodeId_p();
    if (partition < 0)
        return "{?}";
    // Partitions count from 0 but are shown from 1, so partition 0 gives `{1}`. An unknown
    // partition was handled before this, so it shows `{?}` even for a global name.
    return isAmong(specialCaseNames, name) ? "{*}" : formatted("{%d}", partition + 1);
}

} // namespace

p2vName p2vName::fromWord(std::uint32_t word)
{
    return std::bit_cast<p2vName>(be32(word));
}

std::uint32_t p2vName::word() const
{
    return std::bit_cast<be32>(*this);
}

std::string nameText(p2vName name, int partition)
{
    return prefix(name, partition).append(fieldText(bareText(name)));
}

int p2vDecodeName(p2vName name, char* text, int partition)
{
    setText({text, kNameTextSize}, nameText(name, partition));
    return static_cast<int>(bareText(name).size() + (cfg_IsSingleNode ? 0 : kPrefixLength));
}

int pe_name_to_string(p2vName name, char* text)
{
    return p2vDecodeName(name, text, kOwnPartition);
}

std::string_view withoutPartitionPrefix(std::string_view text)
{
    // A mark between braces, as `prefix` makes it.
    constexpr std::string_view kMarks = "*?0123456789";
    // `substr` may return fewer than three characters; the size test then keeps `front` and `back`
    // off an empty view. `{1}ROOT` becomes `ROOT`, while `{A}ROOT` stays whole.
    const std::string_view head = text.substr(0, kPrefixLength);
    const bool prefixed = head.size() == kPrefixLength && head.front() == '{' && head.back() == '}' &&
                          kMarks.find(head[1]) != std::string_view::npos;
    return prefixed ? text.substr(kPrefixLength) : text;
}

p2vName* pe_SetApplType(p2vName* name, char letter)
{
    const char upper = upperCase(letter);
    // The range test keeps out the table's other characters, such as `?` and `[`. All 26 letters
    // are in the table, so `find` succeeds every time; `7` counts as `Z` and gives code 15.
    const std::size_t code = kTypeLetters.find(upper >= 'A' && upper <= 'Z' ? upper : 'Z');
    auto id = std::bit_cast<ApplicationId>(*name);
    id.letterAndNumber = ApplicationId::kEncoded | code << ApplicationId::kLetterShift |
                         (id.letterAndNumber & ApplicationId::kNumberMask);
    *name = std::bit_cast<p2vName>(id);
    return name;
}

p2vName genApplID_p(char letter, unsigned number, char character, std::uint8_t instance)
{
    // The letter bits and the flag are still clear here; `pe_SetApplType` fills them in and keeps
    // the other fields.
    auto name = std::bit_cast<p2vName>(ApplicationId{number & ApplicationId::kNumberMask, character, instance});
    return *pe_SetApplType(&name, letter);
}

const char* getMultiAutoStartName(const char* name)
{
    // Reads at most four characters, so a name of full length needs no terminator, and `W806-1`
    // finds `A806` just as `W806` does.
    const p2vName wanted = p2vName::fromText(fieldText({name, sizeof(p2vName)}));
    const auto* found = std::ranges::find(multiAutoStart, wanted, &AutoStart::process);
    return found == std::end(multiAutoStart) ? nullptr : found->application;
}

bool isGlobalProcessName(p2vName name)
{
    return isAmong(proc_specialCaseNames, name);
}

bool isGlobalExchangeName(p2vName name)
{
    return isAmong(xch_specialCaseNames, name);
}

} // namespace korva
