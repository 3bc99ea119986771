/*
 * Makes, stores and judges the keys that identify the board's SSH server. A key is read from its
 * file on the RAM disk or, when that file cannot be opened, generated with OpenSSL, turned into
 * PEM text and written there. The text then goes to libssh, which parses it and is asked whether a
 * server may use it. A null key or an empty text carries a failure from one step to the next.
 */
#include "platform/host/network/ssh_keys.h"

#include "os/files.h"
#include "platform/host/network/off_board.h"

#include <libssh/server.h>
#include <openssl/dsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <array>
#include <memory>
#include <utility>

namespace host {
namespace {

constexpr unsigned kRsaBits = 2048;
// The only sizes that SSH defines.
constexpr int kDsaBits = 1024;
constexpr int kDsaSubgroupBits = 160;

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Generator = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

Key makeRsaKey()
{
    return {EVP_RSA_gen(kRsaBits), EVP_PKEY_free};
}

Key makeDsaKey()
{
    EVP_PKEY* made = nullptr;
    const Generator forParameters(EVP_PKEY_CTX_new_id(EVP_PKEY_DSA, nullptr), EVP_PKEY_CTX_free);
    if (forParameters && EVP_PKEY_paramgen_init(forParameters.get()) == 1 &&
        EVP_PKEY_CTX_set_dsa_paramgen_bits(forParameters.get(), kDsaBits) == 1 &&
        EVP_PKEY_CTX_set_dsa_paramgen_q_bits(forParameters.get(), kDsaSubgroupBits) == 1)
        EVP_PKEY_paramgen(forParameters.get(), &made);
    // Taking the pointer out leaves `made` null again, so that a failed key generation below
    // returns an empty key and not the parameters, which this object frees.
    const Key parameters(std::exchange(made, nullptr), EVP_PKEY_free);

    const Generator forKey(parameters ? EVP_PKEY_CTX_new(parameters.get(), nullptr) : nullptr, EVP_PKEY_CTX_free);
    if (forKey && EVP_PKEY_keygen_init(forKey.get()) == 1)
        EVP_PKEY_keygen(forKey.get(), &made);
    return {made, EVP_PKEY_free};
}

/// Empty without a key.
std::string pemText(const Key& key)
{
    const std::unique_ptr<BIO, decltype(&BIO_free)> memory(BIO_new(BIO_s_mem()), BIO_free);
    if (!key || !memory ||
        PEM_write_bio_PrivateKey_traditional(memory.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    char* text = nullptr;
    // The text belongs to the memory BIO, so it is copied into the returned string before the BIO
    // is freed.
    const long length = BIO_get_mem_data(memory.get(), &text);
    return {text, static_cast<std::size_t>(length)};
}

/// The server's library refuses a key that is too small by a measure of its own: it is asked, with a copy.
bool isServable(ssh_key key)
{
    const std::unique_ptr<ssh_bind_struct, decltype(&ssh_bind_free)> identity(ssh_bind_new(), ssh_bind_free);
    ssh_key copy = identity ? ssh_key_dup(key) : nullptr;
    if (copy && ssh_bind_options_set(identity.get(), SSH_BIND_OPTIONS_IMPORT_KEY, copy) == SSH_OK)
        return true;
    // Only a successful import hands the copy to the bind object, which then frees it; after a
    // failure it is still ours.
    ssh_key_free(copy);
    return false;
}

std::optional<std::string> readKey(const std::string& path)
{
    const int fd = os::open(path.c_str(), os::kReadOnly);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    std::array<char, 1024> block{};
    for (int count = 0; (count = os::read(fd, block.data(), block.size())) > 0;)
        text.append(block.data(), count);
    os::close(fd);
    return text;
}

std::optional<std::string> provideKey(const char* file, Key (*make)())
{
    const std::string path = keyPath("/ram", file);
    // A file that opens is taken as it is, even if it holds no usable key: judging it is left to
    // `importHostKey`.
    if (auto text = readKey(path))
        return text;

    const auto text = std::make_shared<std::string>();
    runOffBoard([=] { *text = pemText(make()); });
    const int fd = text->empty() ? os::kError : os::open(path.c_str(), os::kWriteOnly | os::kCreate | os::kTruncate);
    if (fd < 0)
        return std::nullopt;
    const bool written = os::write(fd, text->data(), text->size()) == static_cast<int>(text->size());
    // The file is closed even after a short write. A partial file is removed, because the next
    // call would take it for the finished key.
    if (os::close(fd) == os::kOk && written)
        return *text;
    os::unlink(path.c_str());
    return std::nullopt;
}

} // namespace

std::string keyPath(const std::string& volume, const char* file)
{
    return volume + "/" + kKeyDirectory + "/" + file;
}

std::optional<std::string> provideHostKeys()
{
    os::mkdir((std::string("/ram/") + kKeyDirectory).c_str());
    // The server can start without a DSA key, so only the result for the RSA key counts.
    provideKey(kDsaKeyFile, makeDsaKey);
    return provideKey(kRsaKeyFile, makeRsaKey);
}

ssh_key importHostKey(const std::string& text)
{
    // Without a callback of its own, the crypto library would ask for the passphrase on the board's terminal.
    const auto noPassphrase = [](const char*, char*, std::size_t, int, int, void*) { return -1; };
    ssh_key key = nullptr;
    if (ssh_pki_import_privkey_base64(text.c_str(), nullptr, noPassphrase, nullptr, &key) == SSH_OK &&
        ssh_key_type(key) == SSH_KEYTYPE_RSA && isServable(key))
        return key;
    ssh_key_free(key);
    return nullptr;
}

bool isUsableHostKey(const std::string& path)
{
    const auto text = readKey(path);
    ssh_key key = text ? importHostKey(*text) : nullptr;
    const bool usable = key != nullptr;
    ssh_key_free(key);
    return usable;
}

} // namespace host
