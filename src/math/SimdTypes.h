// Four- to sixteen-lane values over the compiler's vector extensions (GCC and Clang). Lanes
// take the ordinary operators (+, -, *, &, |, ^, <<, >>, comparisons give all-ones lanes), so a
// kernel written over them reads like its one-value form beside it; both are tested equal.
// On x86-64 they compile to SSE2; where a kernel needs an instruction that the operators do
// not express (saturating adds, packs, min/max), its wrapper lives here too.
#pragma once

#include <cstdint>
#include <cstring>

using u8x16 = uint8_t __attribute__((vector_size(16)));
using i16x8 = int16_t __attribute__((vector_size(16)));
using u16x8 = uint16_t __attribute__((vector_size(16)));
using i32x4 = int32_t __attribute__((vector_size(16)));
using u32x4 = uint32_t __attribute__((vector_size(16)));
using f32x4 = float __attribute__((vector_size(16)));

// Loads and stores at any alignment.
template <typename V>
inline V LoadUnaligned(const void* source)
{
    V v;
    std::memcpy(&v, source, sizeof v);
    return v;
}

template <typename V>
inline void StoreUnaligned(void* dest, V v)
{
    std::memcpy(dest, &v, sizeof v);
}

using u8x4 = uint8_t __attribute__((vector_size(4)));

// The four bytes of a pixel (blue, green, red, alpha) as four 32-bit lanes, and back; the way
// back keeps each lane's low byte.
inline i32x4 WidenBytes(uint32_t pixel)
{
    u8x4 bytes;
    std::memcpy(&bytes, &pixel, sizeof bytes);
    return __builtin_convertvector(bytes, i32x4);
}

inline uint32_t NarrowBytes(i32x4 lanes)
{
    const u8x4 bytes = __builtin_convertvector(lanes, u8x4);
    uint32_t pixel;
    std::memcpy(&pixel, &bytes, sizeof pixel);
    return pixel;
}
