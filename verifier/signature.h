// The two Authenticode checks. Whatever goes wrong in them counts as "no".
#pragma once

#include <string>

namespace VerifyUtils {

/// Whether the file is unchanged since it was signed, by a signer whom this computer trusts.
[[nodiscard]] bool IsCodeSigned(const std::wstring& path);

/// Whether the file has exactly one certificate entry, signed under exactly the name `publisher`. If so, `signer`
/// receives that name. Anyone can put any name in a certificate: this means nothing unless IsCodeSigned() holds too.
[[nodiscard]] bool IsCompanySigningCertificate(const std::wstring& path, const std::wstring& publisher,
                                               std::wstring& signer);

} // namespace VerifyUtils
