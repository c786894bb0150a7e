// MD5 (RFC 1321) over a block of memory: the digest that guards every archive record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <md5.h>
#include <span>

using TMD5Digest = std::array<uint8_t, 16>;

// The digest of bytes that arrive in pieces: the same as MD5Buffer over all of them in order.
class TMD5 {
public:
    TMD5() { MD5Init(&Context); }
    void Update(std::span<const uint8_t> bytes)
    {
        if (!bytes.empty())
            MD5Update(&Context, bytes.data(), bytes.size());
    }
    TMD5Digest Final()
    {
        TMD5Digest digest;
        MD5Final(digest.data(), &Context);
        return digest;
    }

private:
    MD5_CTX Context;
};

// The 16 digest bytes of count bytes of data, in their standard order.
void MD5Buffer(const void* data, size_t count, TMD5Digest& digest);
