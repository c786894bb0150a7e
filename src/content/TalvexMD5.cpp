/*
 * Hashes a whole block through TMD5 with a single Update.
 */
#include "content/TalvexMD5.h"

void MD5Buffer(const void* data, size_t count, TMD5Digest& digest)
{
    TMD5 md5;
    md5.Update({static_cast<const uint8_t*>(data), count});
    digest = md5.Final();
}
