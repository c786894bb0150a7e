// XTEA, the block cipher of enciphered archive records: 32 cycles (64 Feistel rounds), delta
// 0x9E3779B9, a 128-bit key as four 32-bit words, an 8-byte block read as two little-endian
// 32-bit words.
#pragma once

#include <array>
#include <cstdint>

using TXteaKey = std::array<uint32_t, 4>;
using TXteaBlock = std::array<uint8_t, 8>;

// One 8-byte block; in and out may be the same memory.
void XteaEncipherBlock(const void* in, void* out, const TXteaKey& key);
void XteaDecipherBlock(const void* in, void* out, const TXteaKey& key);

// CBC over count bytes, chained from initVector. A tail of count mod 8 bytes is XORed with
// the encipherment of the last whole ciphertext block (or, in a buffer shorter than one
// block, with the initial vector enciphered twice), so the output is exactly count bytes.
// source and dest may be the same memory; a count of 0 or less changes nothing. The show
// only deciphers; the content tools encipher.
void XteaDecipherBuffer(const void* source, void* dest, int64_t count, const TXteaBlock& initVector,
                        const TXteaKey& key);
void XteaEncipherBuffer(const void* source, void* dest, int64_t count, const TXteaBlock& initVector,
                        const TXteaKey& key);
