#include "platform/host/program/modules.h"

#include "os/io.h"
#include "platform/host/kernel/address_space.h"
#include "platform/host/kernel/sanitizer.h"

#include <dlfcn.h>
#include <link.h>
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
    std::string path = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd);
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_GLOBAL);
    if (!handle)
        return "cannot be loaded on this host" + loaderError(path);

    const link_map* loaded = nullptr;
    dlinfo(handle, RTLD_DI_LINKMAP, static_cast<void*>(&loaded));
    if (loaded->l_addr != 0 || reinterpret_cast<std::uintptr_t>(loaded->l_ld) > INT32_MAX)
        return "is not linked for a free address below 2 GiB";

    const void* copy = mmap(nullptr, image.size(), PROT_READ, MAP_SHARED, fd, 0);
    if (copy == MAP_FAILED)
        return "does not fit into memory";
    addSymbols({static_cast<const std::uint8_t*>(copy), image.size()});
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
