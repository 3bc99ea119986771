#include "os/md5.h"

// The newer interface allocates its context, which a task that is deleted in mid-digest would leak.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

namespace os {
namespace {

static_assert(sizeof(MD5_CTX) >= sizeof(::MD5_CTX));
static_assert(alignof(MD5_CTX) >= alignof(::MD5_CTX));

::MD5_CTX* native(MD5_CTX* context)
{
    return reinterpret_cast<::MD5_CTX*>(context);
}

} // namespace

int MD5_Init(MD5_CTX* context)
{
    return ::MD5_Init(native(context));
}

int MD5_Update(MD5_CTX* context, const void* data, std::size_t length)
{
    return ::MD5_Update(native(context), data, length);
}

int MD5_Final(std::uint8_t* digest, MD5_CTX* context)
{
    return ::MD5_Final(digest, native(context));
}

} // namespace os
