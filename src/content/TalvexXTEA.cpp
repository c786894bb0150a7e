#include "content/TalvexXTEA.h"

#include <cstring>

namespace {

constexpr uint32_t Delta = 0x9E3779B9u;
constexpr int Cycles = 32;

// The block's two words, little-endian whatever the host, so enciphered records read the
// same everywhere.
inline void LoadBlock(const void* in, uint32_t& v0, uint32_t& v1)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would
    // overflow into the sign.
    const auto* b = static_cast<const uint8_t*>(in);
    v0 = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    v1 = uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24;
}

inline void StoreBlock(void* out, uint32_t v0, uint32_t v1)
{
    auto* b = static_cast<uint8_t*>(out);
    for (int i = 0; i < 4; ++i) {
        b[i] = uint8_t(v0 >> (8 * i));
        b[4 + i] = uint8_t(v1 >> (8 * i));
    }
}

// The tail of a CBC buffer of count bytes, the same in both directions: its last count mod 8
// bytes XORed with the encipherment of chain, the last whole ciphertext block (in a buffer
// shorter than one block, the initial vector enciphered twice). The bytes before it are not
// touched, so it runs after the whole blocks, in place or not.
void CipherTail(const uint8_t* source, uint8_t* dest, int64_t count, TXteaBlock chain, const TXteaKey& key)
{
    const int64_t tail = count % 8;
    if (tail <= 0)
        return;
    if (count < 8)
        XteaEncipherBlock(chain.data(), chain.data(), key);
    XteaEncipherBlock(chain.data(), chain.data(), key);
    const int64_t start = count - tail;
    for (int64_t k = 0; k < tail; ++k)
        dest[start + k] = uint8_t(source[start + k] ^ chain[static_cast<size_t>(k)]);
}

}  // namespace

void XteaEncipherBlock(const void* in, void* out, const TXteaKey& key)
{
    uint32_t v0, v1, sum = 0;
    LoadBlock(in, v0, v1);
    for (int i = 0; i < Cycles; ++i) {
        v0 += (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
        sum += Delta;
        v1 += (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
    }
    StoreBlock(out, v0, v1);
}

void XteaDecipherBlock(const void* in, void* out, const TXteaKey& key)
{
    // Starts from the sum enciphering ends on, 32 * Delta modulo 2^32 = 0xC6EF3720, and undoes the
    // steps in reverse order.
    uint32_t v0, v1, sum = Delta * uint32_t(Cycles);
    LoadBlock(in, v0, v1);
    for (int i = 0; i < Cycles; ++i) {
        v1 -= (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
        sum -= Delta;
        v0 -= (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
    }
    StoreBlock(out, v0, v1);
}

void XteaDecipherBuffer(const void* source, void* dest, int64_t count, const TXteaBlock& initVector,
                        const TXteaKey& key)
{
    if (count <= 0)
        return;
    const auto* src = static_cast<const uint8_t*>(source);
    auto* dst = static_cast<uint8_t*>(dest);
    TXteaBlock chain = initVector;
    const int64_t blocks = count / 8;
    for (int64_t i = 0; i < blocks; ++i) {
        // The ciphertext is kept before dest is written, so in-place use works.
        TXteaBlock cipher, plain;
        std::memcpy(cipher.data(), src + 8 * i, 8);
        XteaDecipherBlock(cipher.data(), plain.data(), key);
        for (size_t k = 0; k < 8; ++k)
            plain[k] ^= chain[k];
        chain = cipher;
        std::memcpy(dst + 8 * i, plain.data(), 8);
    }
    CipherTail(src, dst, count, chain, key);
}

void XteaEncipherBuffer(const void* source, void* dest, int64_t count, const TXteaBlock& initVector,
                        const TXteaKey& key)
{
    if (count <= 0)
        return;
    const auto* src = static_cast<const uint8_t*>(source);
    auto* dst = static_cast<uint8_t*>(dest);
    TXteaBlock chain = initVector;
    const int64_t blocks = count / 8;
    for (int64_t i = 0; i < blocks; ++i) {
        for (size_t k = 0; k < 8; ++k)
            chain[k] ^= src[8 * i + static_cast<int64_t>(k)];
        XteaEncipherBlock(chain.data(), chain.data(), key);
        std::memcpy(dst + 8 * i, chain.data(), 8);
    }
    CipherTail(src, dst, count, chain, key);
}
