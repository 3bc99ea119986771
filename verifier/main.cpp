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

constexpr bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

/// Splits the command line as the C runtime does, but for one thing: a quote never belongs to an argument, since no
/// Windows path can hold one. So the last backslash of `"C:\New Firmware\"` stays a backslash, where the runtime takes
/// it for an escaped quote and runs the folder into whatever follows. Backslashes before a quote are halved as usual,
/// rounding up, so that the runtime's own quoting of that folder, `"C:\New Firmware\\"`, means the same. The program's
/// name, which comes first, has no escapes at all.
Arguments splitCommandLine(std::wstring_view line)
{
    Arguments words;
    std::size_t at = 0;
    do {
        std::wstring word;
        bool quoted = false;
        while (at < line.size() && (quoted || !isBlank(line[at]))) {
            const std::size_t backslashes = std::min(line.find_first_not_of(L'\\', at), line.size()) - at;
            if (line[at] == L'"') {
                quoted = !quoted;
                ++at;
            } else if (backslashes > 0 && !words.empty()) {
                at += backslashes;
                const bool beforeQuote = at < line.size() && line[at] == L'"';
                word.append(beforeQuote ? (backslashes + 1) / 2 : backslashes, L'\\');
            } else {
                word += line[at++];
            }
        }
        words.push_back(std::move(word));
        while (at < line.size() && isBlank(line[at]))
            ++at;
    } while (at < line.size());
    return words;
}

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
    Arguments arguments = splitCommandLine(GetCommandLineW());
    arguments.erase(arguments.begin());
    if (arguments.empty())
        fmMain::runWizard(program);
    else
        exitCode = runCommand(arguments);
    return static_cast<int>(exitCode);
}
