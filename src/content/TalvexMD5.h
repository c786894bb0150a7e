// MD5 (RFC 1321) over a block of memory: the digest that guards every archive record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

using TMD5Digest = std::array<uint8_t, 16>;

// The 16 digest bytes of count bytes of data, in their standard order.
void MD5Buffer(const void* data, size_t count, TMD5Digest& digest);
