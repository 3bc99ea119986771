/// The kernel's own interpreter. A line calls a routine of the symbol table, or shows or sets a variable:
///
///     TIME 3, "12:00:00"      TIME(0)      korvaDbg      korvaDbg = 0x02
///
/// Like a debugger, it trusts its user to give a routine the arguments that it takes.
#include "os/io.h"
#include "os/memory.h"
#include "platform/host/board/symbol_table.h"
#include "platform/host/shell/session.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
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

std::optional<int> evaluate(const Symbol& symbol, Scanner& line)
{
    if (symbol.isFunction)
        return call(symbol.address, line);
    if (symbol.size >= sizeof(std::int32_t))
        return showOrSet<std::int32_t>(symbol.address, line);
    return symbol.size >= sizeof(std::uint16_t) ? showOrSet<std::uint16_t>(symbol.address, line)
                                                : showOrSet<std::uint8_t>(symbol.address, line);
}

/// A line cannot spell a reference or an object of the standard library.
bool takesWords(const Symbol& symbol)
{
    return !symbol.parameters || std::ranges::none_of(*symbol.parameters, [](const std::string& type) {
        return type.starts_with("std::") || type.ends_with('&');
    });
}

int parse(os::ShellId, const char* text)
{
    Scanner line(text);
    if (line.atEnd())
        return os::kOk;
    const std::string name = line.name();
    if (name == "exit" && line.atEnd())
        os::shellExit();

    const std::vector<Symbol> symbols = findSymbols(name);
    const auto symbol = std::ranges::find_if(symbols, takesWords);
    if (symbol == symbols.end() && !name.empty()) {
        os::printErr("%s: %s\n", symbols.empty() ? "undefined symbol" : "cannot be called from here", name.c_str());
        return os::kError;
    }
    const auto value = symbol != symbols.end() ? evaluate(*symbol, line) : std::nullopt;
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
