#include "operations.h"
#include "result.h"
#include "win32.h"
#include "wizard.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using Arguments = std::vector<std::wstring>;

/// The caller's console, or else a new one. Nothing is written to it: the exit code is the whole answer.
class Console {
public:
    Console() : attached_(AttachConsole(ATTACH_PARENT_PROCESS) || AllocConsole()) {}
    ~Console()
    {
        if (attached_)
            FreeConsole();
    }

private:
    bool attached_;
};

bool hasSwitch(const Arguments& arguments, std::wstring_view word)
{
    return std::ranges::any_of(arguments, [word](std::wstring_view argument) {
        return (argument.starts_with(L'/') || argument.starts_with(L'-')) &&
               equalIgnoringCase(argument.substr(1), word);
    });
}

Result runCommand(const Arguments& arguments)
{
    if (arguments.size() == 2 && hasSwitch(arguments, L"Verify")) {
        const Console console;
        return VerifyUtils::Parvistel(arguments[1], /*showMessages=*/false, /*quiet=*/false);
    }
    if (arguments.size() == 3 && hasSwitch(arguments, L"Extract")) {
        const Console console;
        try {
            return VerifyUtils::ExtractAssemblyContents(arguments[1], arguments[2], /*showMessages=*/false);
        } catch (const Error&) {
            return Result::NothingToExtract;
        }
    }
    return Result::BadCommandLine;
}

} // namespace

int WINAPI wWinMain(HINSTANCE program, HINSTANCE, PWSTR, int)
{
    const Arguments arguments(__wargv + 1, __wargv + __argc);
    if (arguments.empty())
        fmMain::runWizard(program);
    else
        exitCode = runCommand(arguments);
    return static_cast<int>(exitCode);
}
