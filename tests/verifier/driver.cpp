// The tests' hands on the Windows side. It makes containers, calls what parvistel.exe has no command for, and reads
// windows. Message boxes and errors come out as lines of text.
#include "assembly_module.h"
#include "message_box.h"
#include "operations.h"
#include "win32.h"

#include <wincrypt.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>

using ResourceUtils::TAssemblyModule;

namespace {

using Arguments = std::span<const std::wstring>;

constexpr int kFailed = 100;

bool attackBeforeLoading = false;

void print(const std::wstring& text)
{
    const std::wstring line = text + L'\n';
    std::fwrite(line.data(), sizeof(wchar_t), line.size(), stdout);
}

void require(bool succeeded)
{
    if (!succeeded)
        throw Error{systemErrorText()};
}

std::vector<std::byte> readFile(const std::wstring& path)
{
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    std::vector<std::byte> bytes;
    TAssemblyModule::StreamToByteArray(&file, bytes);
    return bytes;
}

/// CERTIFICATE
int trustRoot(Arguments arguments)
{
    const auto certificate = readFile(arguments[0]);
    const HCERTSTORE roots = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
    require(roots);
    require(CertAddEncodedCertificateToStore(roots, X509_ASN_ENCODING,
                                             reinterpret_cast<const BYTE*>(certificate.data()), certificate.size(),
                                             CERT_STORE_ADD_ALWAYS, nullptr));
    require(CertCloseStore(roots, 0));
    return 0;
}

/// CONTAINER FILE
int pack(Arguments arguments)
{
    return TAssemblyModule(arguments[0], true).UpdateMetaData(arguments[1]) ? 0 : kFailed;
}

/// CONTAINER BLOCK: replaces the metadata block with the bytes of a file.
int setMetadata(Arguments arguments)
{
    auto block = readFile(arguments[1]);
    const HANDLE update = BeginUpdateResourceW(arguments[0].c_str(), FALSE);
    require(update);
    require(UpdateResourceW(update, RT_STRING, MAKEINTRESOURCEW(63), LANG_ENGLISH, block.data(), block.size()));
    require(EndUpdateResourceW(update, FALSE));
    return 0;
}

/// CONTAINER PATH FOLDER: loads the container, gives the module another path, and extracts.
int renameAndExtract(Arguments arguments)
{
    TAssemblyModule module(arguments[0], true);
    module.SetAssemblyFile(arguments[1]);
    const bool extracted = module.ExtractContents(arguments[2]);
    print(module.AssemblyFile());
    print(module.FileName());
    print(std::to_wstring(module.FileSize()));
    return extracted ? 0 : static_cast<int>(exitCode);
}

/// CONTAINER
int verify(Arguments arguments)
{
    return static_cast<int>(VerifyUtils::Parvistel(arguments[0], true, false));
}

/// CONTAINER FOLDER
int extract(Arguments arguments)
{
    return static_cast<int>(VerifyUtils::ExtractAssemblyContents(arguments[0], arguments[1], true));
}

/// CONTAINER FOLDER
int extractUnderAttack(Arguments arguments)
{
    attackBeforeLoading = true;
    return extract(arguments);
}

/// PROGRAM COMMAND-LINE: runs the program with this very command line, which no runtime has quoted on the way, and
/// exits with the program's code.
int runAsTyped(Arguments arguments)
{
    std::wstring commandLine = arguments[1];
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    require(CreateProcessW(arguments[0].c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &startup, &started));
    const File thread(started.hThread);
    const File program(started.hProcess);
    DWORD code = kFailed;
    require(WaitForSingleObject(program.get(), INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(program.get(), &code));
    return static_cast<int>(code);
}

BOOL CALLBACK printCaption(HWND window, LPARAM)
{
    wchar_t caption[512] = {};
    SendMessageW(window, WM_GETTEXT, std::size(caption), reinterpret_cast<LPARAM>(caption));
    if (*caption && IsWindowVisible(window))
        print(caption);
    return TRUE;
}

/// Prints the captions of the window that has the keyboard, and of its controls.
int readWindow(Arguments)
{
    const HWND window = GetForegroundWindow();
    require(window);
    printCaption(window, 0);
    EnumChildWindows(window, printCaption, 0);
    return 0;
}

struct Command {
    std::wstring_view name;
    std::size_t argumentCount;
    int (*run)(Arguments);
};

constexpr Command kCommands[] = {
    {L"trust-root", 1, trustRoot},
    {L"pack", 2, pack},
    {L"set-metadata", 2, setMetadata},
    {L"rename-and-extract", 3, renameAndExtract},
    {L"verify", 1, verify},
    {L"extract", 2, extract},
    {L"extract-under-attack", 2, extractUnderAttack},
    {L"run-as-typed", 2, runAsTyped},
    {L"read-window", 0, readWindow},
};

int run(Arguments words)
{
    for (const Command& command : kCommands) {
        if (words.size() == 1 + command.argumentCount && words[0] == command.name)
            return command.run(words.subspan(1));
    }
    throw Error{L"no such command"};
}

} // namespace

// The linker sends the verifier's calls of LoadLibraryExW through here.
extern "C" {
extern decltype(&LoadLibraryExW) __real___imp_LoadLibraryExW;

decltype(&LoadLibraryExW) __wrap___imp_LoadLibraryExW = [](LPCWSTR path, HANDLE reserved, DWORD flags) {
    if (attackBeforeLoading) {
        print(openForWriting(path) ? L"write allowed" : L"write refused");
        print(DeleteFileW(path) ? L"delete allowed" : L"delete refused");
    }
    return __real___imp_LoadLibraryExW(path, reserved, flags);
};
}

void showMessage(MessageKind kind, const std::wstring& text)
{
    constexpr const wchar_t* kKinds[] = {L"plain: ", L"information: ", L"warning: ", L"error: "};
    print(kKinds[static_cast<int>(kind)] + text);
}

int wmain(int count, wchar_t** words)
{
    _setmode(_fileno(stdout), _O_BINARY);
    try {
        return run(std::vector<std::wstring>(words + 1, words + count));
    } catch (const Error& error) {
        print(L"thrown: " + error.message);
        return kFailed;
    }
}
