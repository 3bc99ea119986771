/// The SSH server's host key files.
#pragma once

#include <libssh/libssh.h>

#include <optional>
#include <string>

namespace host {

constexpr const char* kKeyDirectory = "pkey_db";
constexpr const char* kRsaKeyFile = "default_rsa";
/// Kept for the firmware that the module installs. This server does not offer it: no current client would take it.
constexpr const char* kDsaKeyFile = "default_dsa";

/// Of a key file in the key directory of a volume.
std::string keyPath(const std::string& volume, const char* file);

/// Makes the key files that the RAM disk lacks, and returns the text of the RSA key.
std::optional<std::string> provideHostKeys();
/// The RSA key in the text, or null for any other: another kind of key, one too small for the server, or one that
/// wants a passphrase, since nobody is there at start-up to type it. Free it with `ssh_key_free`.
ssh_key importHostKey(const std::string& text);
/// Whether the server can serve with the key in this file.
bool isUsableHostKey(const std::string& path);

} // namespace host
