#include "signature.h"

#include "win32.h"

#include <imagehlp.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cstddef>
#include <vector>

namespace VerifyUtils {
namespace {

constexpr DWORD kEncoding = PKCS_7_ASN_ENCODING | X509_ASN_ENCODING;
constexpr DWORD kEntryHeaderSize = offsetof(WIN_CERTIFICATE, bCertificate);

void closeStore(HCERTSTORE store)
{
    CertCloseStore(store, 0);
}

using Certificate = Owned<PCCERT_CONTEXT, CertFreeCertificateContext>;
using Chain = Owned<PCCERT_CHAIN_CONTEXT, CertFreeCertificateChain>;
using Store = Owned<HCERTSTORE, closeStore>;
using SignedMessage = std::vector<BYTE>;

bool systemAcceptsSignature(const std::wstring& path)
{
    WINTRUST_FILE_INFO subject{};
    subject.cbStruct = sizeof subject;
    subject.pcwszFilePath = path.c_str();

    WINTRUST_DATA request{};
    request.cbStruct = sizeof request;
    request.dwUIChoice = WTD_UI_NONE;
    request.fdwRevocationChecks = WTD_REVOKE_NONE;
    request.dwUnionChoice = WTD_CHOICE_FILE;
    request.pFile = &subject;
    request.dwStateAction = WTD_STATEACTION_IGNORE;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    return WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &request) == ERROR_SUCCESS;
}

bool hasExactlyOneEntry(const File& file)
{
    DWORD count = 0;
    return ImageEnumerateCertificates(file.get(), CERT_SECTION_TYPE_ANY, &count, nullptr, 0) && count == 1;
}

/// The message in the first entry of the file's certificate table; empty if there is none.
SignedMessage readFirstEntry(const File& file)
{
    WIN_CERTIFICATE header{};
    header.wRevision = WIN_CERT_REVISION_1_0;
    if (!ImageGetCertificateHeader(file.get(), 0, &header))
        return {};

    // The signature does not cover this length, so it can be anything.
    DWORD length = header.dwLength;
    if (length <= kEntryHeaderSize || length > GetFileSize(file.get(), nullptr))
        return {};

    std::vector<BYTE> entry(length);
    if (!ImageGetCertificateData(file.get(), 0, reinterpret_cast<WIN_CERTIFICATE*>(entry.data()), &length))
        return {};
    return {entry.begin() + kEntryHeaderSize, entry.end()};
}

/// The certificate of the message's first signer; null unless the message verifies with it.
Certificate verifiedSigner(const SignedMessage& message)
{
    if (message.empty())
        return nullptr;

    CRYPT_VERIFY_MESSAGE_PARA parameters{};
    parameters.cbSize = sizeof parameters;
    parameters.dwMsgAndCertEncodingType = kEncoding;

    PCCERT_CONTEXT signer = nullptr;
    if (!CryptVerifyMessageSignature(&parameters, 0, message.data(), message.size(), nullptr, nullptr, &signer))
        return nullptr;
    return Certificate(signer);
}

bool chainsToTrustedRoot(const Certificate& signer, const SignedMessage& message)
{
    const Store intermediates(CryptGetMessageCertificates(kEncoding, 0, 0, message.data(), message.size()));
    char codeSigning[] = szOID_PKIX_KP_CODE_SIGNING;
    char* usages[] = {codeSigning};
    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof parameters;
    parameters.RequestedUsage = {USAGE_MATCH_TYPE_AND, {std::size(usages), usages}};

    PCCERT_CHAIN_CONTEXT built = nullptr;
    if (!CertGetCertificateChain(nullptr, signer.get(), nullptr, intermediates.get(), &parameters, 0, nullptr, &built))
        return false;
    const Chain chain(built);

    // Dates are not judged here: a time-stamped signature outlives its certificate.
    constexpr DWORD kUntrusted = CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN |
                                 CERT_TRUST_IS_NOT_SIGNATURE_VALID | CERT_TRUST_INVALID_BASIC_CONSTRAINTS |
                                 CERT_TRUST_IS_NOT_VALID_FOR_USAGE;
    return !(chain->TrustStatus.dwErrorStatus & kUntrusted);
}

/// Read as UTF-16, since a code page would turn look-alike letters into the plain ones of an accepted name.
std::wstring simpleDisplayName(const Certificate& certificate)
{
    const DWORD size = CertGetNameStringW(certificate.get(), CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0);
    if (size == 0)
        return {};

    std::wstring name(size, L'\0');
    CertGetNameStringW(certificate.get(), CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name.data(), size);
    name.pop_back();
    return name;
}

} // namespace

bool IsCodeSigned(const std::wstring& path)
{
    const File file = openForReading(path);
    if (!file || !systemAcceptsSignature(path))
        return false;

    // Wine, unlike Windows, accepts any chain of certificates, even a forged one. A file that keeps its signature
    // elsewhere, as an .msi does, has no signer to look at here, and no publisher will match it.
    const SignedMessage message = readFirstEntry(file);
    const Certificate signer = verifiedSigner(message);
    return !signer || chainsToTrustedRoot(signer, message);
}

bool IsCompanySigningCertificate(const std::wstring& path, const std::wstring& publisher, std::wstring& signer)
{
    const File file = openForReading(path);
    if (!file || !hasExactlyOneEntry(file))
        return false;

    const Certificate certificate = verifiedSigner(readFirstEntry(file));
    if (!certificate || simpleDisplayName(certificate) != publisher)
        return false;

    signer = publisher;
    return true;
}

} // namespace VerifyUtils
