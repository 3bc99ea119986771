/*
 * Reads ELF symbol tables and searches them by plain name or by address. This program's own table
 * is made on first use and stays at the back of a list, and each added module goes to the front,
 * which is what lets the latest module's symbols be found first. The tables are views into the
 * files' bytes, so those bytes have to outlive them. `forEachSymbol` walks the list and filters it
 * for both kinds of search.
 */
#include "platform/host/board/symbol_table.h"

#include "os/symbols.h"
#include "platform/host/board/elf_file.h"
#include "platform/host/kernel/scheduler.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace host {
namespace {

using ElfSymbol = ElfW(Sym);

struct Table {
    std::span<const ElfSymbol> symbols;
    std::span<const char> names;
};

Table tableOf(ElfFile file)
{
    const auto header = arrayAt<ElfW(Ehdr)>(file, 0, 1);
    if (header.empty())
        return {};
    const auto sections = arrayAt<ElfW(Shdr)>(file, header[0].e_shoff, header[0].e_shnum);
    // A program that exports nothing, such as a test, has its symbols in the full table only.
    for (const ElfW(Word) type : {SHT_SYMTAB, SHT_DYNSYM}) {
        const auto found = std::ranges::find(sections, type, &ElfW(Shdr)::sh_type);
        // A section's `sh_link` is the index of the section with its names; one out of range makes
        // the table unusable.
        if (found == sections.end() || found->sh_link >= sections.size())
            continue;
        const ElfW(Shdr)& names = sections[found->sh_link];
        const Table table{arrayAt<ElfSymbol>(file, found->sh_offset, found->sh_size / sizeof(ElfSymbol)),
                          arrayAt<char>(file, names.sh_offset, names.sh_size)};
        // A final NUL guarantees that a name starting anywhere inside the section ends inside it,
        // so `forEachSymbol` needs to check only the start.
        if (!table.names.empty() && table.names.back() == '\0')
            return table;
    }
    return {};
}

// The mapping is left in place on purpose, since the table refers to it; closing the descriptor
// does not undo it. Any failure to open or map gives an empty file, and from that an empty table.
ElfFile ownFile()
{
    const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    const auto size = static_cast<std::size_t>(lseek(fd, 0, SEEK_END));
    const void* bytes = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    return bytes == MAP_FAILED ? ElfFile() : ElfFile(static_cast<const std::uint8_t*>(bytes), size);
}

std::deque<Table>& tables()
{
    static std::deque<Table> all = {tableOf(ownFile())};
    return all;
}

/// Read off the mangled name, since demangling every symbol would slow down each start. Empty for other scopes.
std::string_view plainName(std::string_view mangled)
{
    for (const std::string_view scope : {"_ZN5korva", "_ZN2os"}) {
        if (!mangled.starts_with(scope))
            continue;
        char* digitsEnd = nullptr;
        // "_ZN5korva3fooEv" has the length 3 behind its scope and "fooEv" behind that, which gives
        // "foo". The text must end in a NUL for `strtoul`, as names from a table do.
        const std::size_t length = std::strtoul(mangled.data() + scope.size(), &digitsEnd, 10);
        const std::string_view rest = digitsEnd;
        // An "E" closes the nested name and a "B" begins an ABI tag. In "_ZN5korva3Foo3barEv" a
        // digit follows "Foo" instead, so members of classes are passed over, as are templates,
        // where an "I" follows.
        const bool endsThere = length < rest.size() && (rest[length] == 'E' || rest[length] == 'B');
        return endsThere ? rest.substr(0, length) : "";
    }
    // A C name may begin with an underscore. One with two is the toolchain's, and "_Z" begins a C++ name of another
    // scope.
    return mangled.starts_with("__") || mangled.starts_with("_Z") ? "" : mangled;
}

std::optional<std::vector<std::string>> parametersOf(const char* mangled)
{
    if (!std::string_view(mangled).starts_with("_Z"))
        return std::nullopt;
    // The demangler allocates its result with `malloc`, hence `free` as the deleter.
    const std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(mangled, nullptr, nullptr, nullptr),
                                                           std::free);
    const std::string_view declaration = text ? text.get() : "";
    const auto opening = declaration.find('(');
    if (opening == std::string_view::npos)
        return std::nullopt;

    std::vector<std::string> parameters;
    std::string current;
    int depth = 0;
    for (const char c : declaration.substr(opening + 1)) {
        // Commas and brackets count only at depth 0: "(std::map<int, long>, void (*)(int))" splits
        // into "std::map<int, long>" and "void (*)(int)". An empty list gives an empty vector,
        // unlike the missing one of a C function.
        if (depth == 0 && (c == ',' || c == ')')) {
            if (!current.empty())
                parameters.push_back(std::exchange(current, {}));
        } else if (c != ' ' || !current.empty()) {
            depth += c == '(' || c == '<' ? 1 : c == ')' || c == '>' ? -1 : 0;
            current += c;
        }
    }
    return parameters;
}

/// Visits what is defined and exported, with its mangled name.
void forEachSymbol(const std::function<void(const ElfSymbol&, const char*)>& visit)
{
    for (const Table& table : tables()) {
        for (const ElfSymbol& symbol : table.symbols) {
            // The info byte is laid out alike in 32-bit and 64-bit ELF, so these macros serve
            // both.
            const int type = ELF32_ST_TYPE(symbol.st_info);
            if (symbol.st_shndx != SHN_UNDEF && ELF32_ST_BIND(symbol.st_info) != STB_LOCAL &&
                (type == STT_FUNC || type == STT_OBJECT) && symbol.st_name < table.names.size())
                visit(symbol, &table.names[symbol.st_name]);
        }
    }
}

} // namespace

void addSymbols(ElfFile elfFile)
{
    tables().push_front(tableOf(elfFile));
}

std::vector<Symbol> findSymbols(std::string_view name)
{
    std::vector<Symbol> found;
    forEachSymbol([&](const ElfSymbol& symbol, const char* mangled) {
        // `plainName` is empty for symbols of other scopes, so an empty name would match all of
        // those.
        if (name.empty() || plainName(mangled) != name)
            return;
        const bool isFunction = ELF32_ST_TYPE(symbol.st_info) == STT_FUNC;
        // The symbol's value is used as its address without adding a load base, which holds only
        // for files loaded where they were linked.
        found.push_back({std::string(name), reinterpret_cast<void*>(symbol.st_value), symbol.st_size, isFunction,
                         isFunction ? parametersOf(mangled) : std::nullopt});
    });
    return found;
}

} // namespace host

namespace os {

int symFind(const char* name, void** value)
{
    host::schedulingPoint();
    const std::vector<host::Symbol> symbols = host::findSymbols(name ? name : "");
    if (symbols.empty())
        return host::fail(S_symLib_SYMBOL_NOT_FOUND);
    *value = symbols.front().address;
    return kOk;
}

int symByValueFind(const void* address, std::string* name, void** value)
{
    host::schedulingPoint();
    std::uintptr_t nearest = 0;
    host::forEachSymbol([&](const host::ElfSymbol& symbol, const char* mangled) {
        // Keeps the highest symbol that is not above the address: with symbols at 0x1000 and
        // 0x1400, 0x1450 finds the second. Sizes play no part, and among symbols at one address
        // the first visited wins. The name is examined last, as the costlier test.
        if (symbol.st_value <= nearest || symbol.st_value > reinterpret_cast<std::uintptr_t>(address))
            return;
        if (const std::string_view plain = host::plainName(mangled); !plain.empty()) {
            nearest = symbol.st_value;
            *name = plain;
        }
    });
    *value = reinterpret_cast<void*>(nearest);
    return nearest != 0 ? kOk : host::fail(S_symLib_SYMBOL_NOT_FOUND);
}

} // namespace os
