/// The kernel's own interpreter. A line calls a routine of the symbol table, or shows or sets a variable:
///
///     TIME 3, "12:00:00"      TIME(0)      korvaDbg      korvaDbg = 0x02
///
/// Like a debugger, it trusts its user to give a routine the arguments that it takes.
#include "os/io.h"
#include "os/memory.h"
#include "os/symbols.h"
#include "platform/host/shell/session.h"

#include <array>
#include <cctype>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <optional>
#include <utility>

namespace host::shell {
namespace {

using Word = std::intptr_t;
using Words = std::array<Word, 10>;

class Scanner {
public:
    explicit Scanner(const char* line) : next_(line) {}

    bool atEnd() { return peek() == '\0'; }

    char peek()
    {
        next_ += std::strspn(next_, " \t\r;");
        return *next_;
    }

    bool take(char wanted)
    {
        const bool found = peek() == wanted;
        next_ += found;
        return found;
    }

    std::string name()
    {
        std::string text;
        for (peek(); std::isalnum(static_cast<unsigned char>(*next_)) || *next_ == '_'; ++next_)
            text += *next_;
        return text;
    }

    /// A number, a character or a string.
    std::optional<Word> value()
    {
        if (take('"')) {
            const auto text = quoted('"');
            return text ? stored(*text) : std::nullopt;
        }
        if (take('\'')) {
            const auto text = quoted('\'');
            return text && text->size() == 1 ? std::optional<Word>(text->front()) : std::nullopt;
        }
        char* end = nullptr;
        const auto number = static_cast<Word>(std::strtoll(next_, &end, 0));
        return std::exchange(next_, end) != end ? std::optional(number) : std::nullopt;
    }

private:
    std::optional<std::string> quoted(char quote)
    {
        std::string text;
        for (; *next_ != quote; ++next_) {
            const bool escaped = *next_ == '\\';
            next_ += escaped;
            if (*next_ == '\0')
                return std::nullopt;
            text += escaped && *next_ == 'n' ? '\n' : *next_;
        }
        ++next_;
        return text;
    }

    /// Never freed: the routine may keep it.
    static std::optional<Word> stored(const std::string& text)
    {
        void* copy = os::calloc(text.size() + 1, 1);
        if (!copy)
            return std::nullopt;
        return reinterpret_cast<Word>(std::memcpy(copy, text.data(), text.size()));
    }

    const char* next_;
};

std::optional<Words> readArguments(Scanner& line)
{
    const bool enclosed = line.take('(');
    Words words{};
    std::size_t count = 0;
    for (bool more = !line.atEnd() && line.peek() != ')'; more; more = line.take(',')) {
        const auto word = line.value();
        if (!word || count == words.size())
            return std::nullopt;
        words[count++] = *word;
    }
    return (!enclosed || line.take(')')) && line.atEnd() ? std::optional(words) : std::nullopt;
}

std::optional<int> call(void* routine, Scanner& line)
{
    const auto words = readArguments(line);
    if (!words)
        return std::nullopt;
    using Routine = int (*)(Word, Word, Word, Word, Word, Word, Word, Word, Word, Word);
    return std::apply(reinterpret_cast<Routine>(routine), *words);
}

/// Zero for a routine.
std::size_t variableSize(const void* address)
{
    Dl_info place;
    const ElfW(Sym)* symbol = nullptr;
    dladdr1(address, &place, reinterpret_cast<void**>(const_cast<ElfW(Sym)**>(&symbol)), RTLD_DL_SYMENT);
    return symbol && ELF32_ST_TYPE(symbol->st_info) == STT_OBJECT ? symbol->st_size : 0;
}

template <typename Integer>
std::optional<int> showOrSet(void* address, Scanner& line)
{
    Integer variable;
    if (line.take('=')) {
        const auto word = line.value();
        if (!word || !line.atEnd())
            return std::nullopt;
        variable = static_cast<Integer>(*word);
        std::memcpy(address, &variable, sizeof variable);
    }
    std::memcpy(&variable, address, sizeof variable);
    return line.atEnd() ? std::optional<int>(variable) : std::nullopt;
}

std::optional<int> evaluate(void* address, Scanner& line)
{
    const std::size_t size = variableSize(address);
    if (size == 0)
        return call(address, line);
    if (size >= sizeof(std::int32_t))
        return showOrSet<std::int32_t>(address, line);
    return size >= sizeof(std::uint16_t) ? showOrSet<std::uint16_t>(address, line)
                                         : showOrSet<std::uint8_t>(address, line);
}

int parse(os::ShellId, const char* text)
{
    Scanner line(text);
    if (line.atEnd())
        return os::kOk;

    const std::string name = line.name();
    if (name == "exit" && line.atEnd())
        os::shellExit();
    void* address = nullptr;
    if (!name.empty() && os::symFind(name.c_str(), &address) != os::kOk) {
        os::printErr("undefined symbol: %s\n", name.c_str());
        return os::kError;
    }

    const auto value = address ? evaluate(address, line) : std::nullopt;
    if (!value) {
        os::printErr("syntax error\n");
        return os::kError;
    }
    os::printf("value = %d = 0x%x\n", *value, *value);
    return os::kOk;
}

} // namespace

const os::ShellInterpreter kCInterpreter = {"C", "-> ", nullptr, nullptr, nullptr, parse};

} // namespace host::shell
