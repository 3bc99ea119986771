/*
 * Logs users in: at the RADIUS server if one is configured, and otherwise, or where its answer
 * does not settle the matter, against `userStore`, a map in memory of salted PBKDF2 hashes. Adding
 * a user decodes a Base64 hash and salt into that map; a login hashes the offered password with
 * the stored salt and compares. When the server stays silent and the store is not tried, the
 * calling task is looked up in `watches`, so that its `UnjudgedLogins` learns of it.
 */
#include "platform/host/network/authentication.h"

#include "os/network.h"
#include "platform/host/kernel/scheduler.h"
#include "platform/host/network/radius.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace host {
namespace {

/// Of the tasks that wait for logins now: a few at a time.
std::vector<UnjudgedLogins*> watches;

} // namespace

UnjudgedLogins::UnjudgedLogins() : task_(os::taskIdSelf())
{
    watches.push_back(this);
}

UnjudgedLogins::~UnjudgedLogins()
{
    std::erase(watches, this);
}

void noteUnjudgedLogin()
{
    // Marks the earliest watch of the calling task; for a task without one nothing is noted.
    const auto watch = std::ranges::find(watches, os::taskIdSelf(), &UnjudgedLogins::task_);
    if (watch != watches.end())
        (*watch)->seen_ = true;
}

} // namespace host

namespace os {

std::int32_t ipcom_localAuthenticationDuration = 0;

namespace {

constexpr int kHashBytes = 32;
/// Part of the stored format: with another count, no stored hash verifies.
constexpr int kHashRounds = 10000;

using Bytes = std::vector<std::uint8_t>;

struct StoredPassword {
    Bytes hash;
    Bytes salt;
};
std::map<std::string, StoredPassword, std::less<>> userStore;

/// Empty for a text that is not Base64.
Bytes decoded(std::string_view text)
{
    Bytes bytes(text.size());
    const int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    const int padding = text.ends_with("==") ? 2 : static_cast<int>(text.ends_with('='));
    // The decoder counts padding as zero bytes: 44 characters ending in one `=` give 33, less 1 is
    // 32. Its -1 for bad text is raised to 0, which leaves nothing.
    bytes.resize(std::max(length - padding, 0));
    return bytes;
}

bool matchesStore(const char* name, const char* password)
{
    // An unknown name takes as long to refuse as a wrong password.
    const auto found = userStore.find(name);
    // A copy, since the hashing below passes a scheduling point and the entry might be gone
    // afterwards. An unknown name gets an empty hash, which the size check refuses whatever was
    // computed.
    const StoredPassword stored = found != userStore.end() ? found->second : StoredPassword{{}, Bytes(1)};

    Bytes hash(kHashBytes);
    return ipcom_auth_hash(password, stored.salt.data(), stored.salt.size(), hash.data()) == kOk &&
           stored.hash.size() == hash.size() && CRYPTO_memcmp(hash.data(), stored.hash.data(), hash.size()) == 0;
}

} // namespace

int ipcom_auth_hash_get()
{
    return kHashBytes;
}

// `hash` must have room for `kHashBytes` bytes.
int ipcom_auth_hash(const char* password, const std::uint8_t* salt, std::size_t saltLength, std::uint8_t* hash)
{
    host::schedulingPoint();
    const int hashed = PKCS5_PBKDF2_HMAC(password, static_cast<int>(std::strlen(password)), salt,
                                         static_cast<int>(saltLength), kHashRounds, EVP_sha256(), kHashBytes, hash);
    return hashed == 1 ? kOk : IPCOM_ERR_FAILED;
}

int ipcom_random_bytes(std::span<std::uint8_t> bytes)
{
    return RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) == 1 ? kOk : IPCOM_ERR_FAILED;
}

int ipcom_auth_useradd_hash(const char* name, const char* hashText, int /*userId*/, int /*groupId*/,
                            const char* saltText)
{
    StoredPassword stored{decoded(hashText), decoded(saltText)};
    if (name[0] == '\0' || stored.hash.size() != kHashBytes || stored.salt.empty())
        return IPCOM_ERR_FAILED;
    // A name already in the store takes the new hash and salt as well, though the result is then
    // IPCOM_ERR_DUPLICATE.
    return userStore.insert_or_assign(name, std::move(stored)).second ? kOk : IPCOM_ERR_DUPLICATE;
}

int ipcom_auth_userdel(const char* name)
{
    return userStore.erase(name) > 0 ? kOk : IPCOM_ERR_FAILED;
}

int ipcom_auth_login(const char* name, const char* password, AuthReply* reply)
{
    *reply = {};
    if (host::radiusConfigured()) {
        const auto answer = host::radiusLogin(name, password);
        if (answer.verdict == host::RadiusVerdict::accepted) {
            *reply = answer.reply;
            return kOk;
        }
        // At 0 or below, the server's word is final: a refusal fails the login, and silence is a
        // timeout. Above 0, both go on to the store.
        if (ipcom_localAuthenticationDuration <= 0) {
            if (answer.verdict != host::RadiusVerdict::unanswered)
                return IPCOM_ERR_AUTH_FAILED;
            host::noteUnjudgedLogin();
            return IPCOM_ERR_TIMEOUT;
        }
    }
    return matchesStore(name, password) ? kOk : IPCOM_ERR_AUTH_FAILED;
}

} // namespace os
