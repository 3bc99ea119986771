#include "platform/host/program/modules.h"

#include "os/io.h"
#include "platform/host/board/elf_file.h"
#include "platform/host/kernel/address_space.h"
#include "platform/host/kernel/sanitizer.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

namespace host {
namespace {

#ifdef KORVA_ADDRESS_SANITIZER
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

/// Lets a memory dump reach the module's code and data.
int addSegments(dl_phdr_info* object, std::size_t /*size*/, void* path)
{
    if (*static_cast<const std::string*>(path) != object->dlpi_name)
        return 0;
    for (const auto& segment : std::span(object->dlpi_phdr, object->dlpi_phnum)) {
        if (segment.p_type == PT_LOAD)
            addWindow(segment.p_vaddr, {reinterpret_cast<std::uint8_t*>(segment.p_vaddr), segment.p_memsz},
                      Access::readOnly);
    }
    return 1;
}

/// The host's loader would move the module elsewhere, and run its constructors there. What is no module for this host
/// passes here, for the loader to refuse.
bool addressesAreFree(ElfFile file)
{
    const auto header = arrayAt<ElfW(Ehdr)>(file, 0, 1);
    if (header.empty() || header[0].e_phentsize != sizeof(ElfW(Phdr)))
        return true;
    for (const auto& segment : arrayAt<ElfW(Phdr)>(file, header[0].e_phoff, header[0].e_phnum)) {
        if (segment.p_type != PT_LOAD)
            continue;
        const std::uintptr_t start = segment.p_vaddr - segment.p_vaddr % getpagesize();
        const std::uintptr_t end = segment.p_vaddr + segment.p_memsz;
        if (start == 0 || end > INT32_MAX)
            return false;
        void* place = reinterpret_cast<void*>(start);
        if (mmap(place, end - start, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0) != place)
            return false;
        munmap(place, end - start);
    }
    return true;
}

std::string loaderError(const std::string& path)
{
    const std::string text = dlerror();
    return text.starts_with(path) ? text.substr(path.size()) : ": " + text;
}

} // namespace

std::optional<std::string> loadModule(std::string_view image)
{
    if (!image.starts_with(ELFMAG))
        return "is not a module for this host";

    // The descriptor stays open: its number is what tells the loader that this is another module.
    const int fd = memfd_create("module", MFD_CLOEXEC);
    if (fd < 0 || write(fd, image.data(), image.size()) != static_cast<ssize_t>(image.size()))
        return "does not fit into memory";
    const void* copy = mmap(nullptr, image.size(), PROT_READ, MAP_SHARED, fd, 0);
    if (copy == MAP_FAILED)
        return "does not fit into memory";
    const ElfFile file(static_cast<const std::uint8_t*>(copy), image.size());
    if (!addressesAreFree(file))
        return "is not linked for a free address below 2 GiB";

    std::string path = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd);
    if (!dlopen(path.c_str(), RTLD_LAZY | RTLD_GLOBAL))
        return "cannot be loaded on this host" + loaderError(path);
    addSymbols(file);
    // A dump runs from one object into the next, which the address sanitizer would take for a fault.
    if (!kAddressSanitizer)
        dl_iterate_phdr(addSegments, &path);
    return std::nullopt;
}

void* findRoutine(const char* name, std::size_t argumentCount)
{
    for (const Symbol& symbol : findSymbols(name)) {
        if (symbol.isFunction && (!symbol.parameters || symbol.parameters->size() == argumentCount))
            return symbol.address;
    }
    os::printf("WARNING: no module offers %s with %zu arguments\n", name, argumentCount);
    return nullptr;
}

} // namespace host
