#include "content/TalvexMD5.h"

#include <md5.h>

void MD5Buffer(const void* data, size_t count, TMD5Digest& digest)
{
    MD5_CTX context;
    MD5Init(&context);
    if (count > 0)
        MD5Update(&context, static_cast<const uint8_t*>(data), count);
    MD5Final(digest.data(), &context);
}
