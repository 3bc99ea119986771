#include "operations.h"

#include "assembly_module.h"
#include "message_box.h"
#include "signature.h"
#include "win32.h"

#include <algorithm>

namespace VerifyUtils {
namespace {

constexpr const wchar_t* kAcceptedPublishers[] = {L"Tarvex Canada", L"LUMENAR", L"Tarvex Corvel"};

struct FailureMessage {
    Result result;
    MessageKind whenVerifying;
    MessageKind whenExtracting;
    const wchar_t* text;
};

constexpr FailureMessage kFailureMessages[] = {
    {Result::NoContainer, MessageKind::Warning, MessageKind::Error,
     L"Please select an assembly or container to be verified."},
    {Result::NotSigned, MessageKind::Error, MessageKind::Warning,
     L"The selected assembly or container does not have a digital signature."},
    {Result::WrongPublisher, MessageKind::Error, MessageKind::Warning,
     L"The selected assembly or container is not signed with an appropriate digital certificate."},
    {Result::NoTargetFolder, {}, MessageKind::Warning, L"The selected target folder does not exist."},
    {Result::OutputFailed, {}, MessageKind::Error, L"Unable to create output file in target folder"},
    {Result::NothingToExtract,
     {},
     MessageKind::Warning,
     L"The selected assembly does not contain any content that can be extracted."},
};

void showFailure(Result result, MessageKind FailureMessage::*kind)
{
    for (const FailureMessage& message : kFailureMessages) {
        if (message.result == result)
            showMessage(message.*kind, message.text);
    }
}

class Hourglass {
public:
    Hourglass() { SetCursor(LoadCursorW(nullptr, IDC_WAIT)); }
    ~Hourglass() { SetCursor(LoadCursorW(nullptr, IDC_ARROW)); }
};

bool isBlank(const std::wstring& text)
{
    return std::ranges::all_of(text, [](wchar_t c) { return c <= L' '; });
}

/// A signature does not cover its own certificate table, so what a resource takes from there is not signed.
bool carriesOnlySignedBytes(const std::wstring& path)
{
    try {
        return ResourceUtils::TAssemblyModule(path, /*AAutoLoad=*/true).CarriesOnlySignedBytes();
    } catch (const Error&) {
        // What does not load has nothing to extract, which extraction says.
        return true;
    }
}

Result checkSignature(const std::wstring& path, std::wstring& signer)
{
    if (!IsCodeSigned(path) || !carriesOnlySignedBytes(path))
        return Result::NotSigned;

    for (const wchar_t* publisher : kAcceptedPublishers) {
        if (IsCompanySigningCertificate(path, publisher, signer))
            return Result::Success;
    }
    return Result::WrongPublisher;
}

struct Verdict {
    Result result = Result::NoContainer;
    std::wstring name; ///< As the loader will take it, and so every step.
    std::wstring signer;
    File lock; ///< Each step opens the container by name. While this lives, they all get the same bytes.
};

Verdict verify(const std::wstring& path)
{
    // A file that Windows will not load cannot be extracted, so it is no container to either command; nor is a
    // device, which could keep the check waiting for ever.
    Verdict verdict;
    verdict.name = isBlank(path) ? std::wstring() : ResourceUtils::nameForLoader(path);
    if (verdict.name.empty() || !fileExists(verdict.name))
        return verdict;

    const Hourglass busy;
    verdict.lock = openForReading(verdict.name);
    if (verdict.lock && !isDiskFile(verdict.lock))
        return verdict;
    verdict.result = verdict.lock ? checkSignature(verdict.name, verdict.signer) : Result::NotSigned;
    exitCode = verdict.result;
    return verdict;
}

Result extract(const std::wstring& path, const std::wstring& targetFolder, std::wstring& fileName)
{
    const Verdict verdict = verify(path);
    if (verdict.result != Result::Success)
        return verdict.result;

    const Hourglass busy;
    if (isBlank(targetFolder) || !folderExists(targetFolder))
        return exitCode = Result::NoTargetFolder;

    // Should loading throw, the success of the check must not be the last word.
    exitCode = Result::NothingToExtract;
    ResourceUtils::TAssemblyModule container(verdict.name, /*AAutoLoad=*/true);
    if (container.ExtractContents(targetFolder))
        fileName = container.FileName();
    return exitCode;
}

} // namespace

Result Parvistel(const std::wstring& path, bool showMessages, bool quiet)
{
    const Verdict verdict = verify(path);
    if (!showMessages)
        return verdict.result;

    if (verdict.result != Result::Success)
        showFailure(verdict.result, &FailureMessage::whenVerifying);
    else if (!quiet)
        showMessage(MessageKind::Information,
                    L"The selected container or assembly is valid and signed by " + verdict.signer + L".");
    return verdict.result;
}

Result ExtractAssemblyContents(const std::wstring& path, const std::wstring& targetFolder, bool showMessages)
{
    std::wstring fileName;
    const Result result = extract(path, targetFolder, fileName);
    if (!showMessages)
        return result;

    if (result != Result::Success)
        showFailure(result, &FailureMessage::whenExtracting);
    else
        showMessage(MessageKind::Information, fileName + L" extracted to " + targetFolder + L" successfully.");
    return result;
}

} // namespace VerifyUtils
