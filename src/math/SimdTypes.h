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
using u64x2 = uint64_t __attribute__((vector_size(16)));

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

// The low or high eight bytes widened to 16-bit lanes, and sixteen 16-bit lanes whose values fit
// a byte packed back into bytes.
inline u16x8 WidenLow(u8x16 v)
{
    return reinterpret_cast<u16x8>(
        __builtin_shufflevector(v, u8x16{}, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
}

inline u16x8 WidenHigh(u8x16 v)
{
    return reinterpret_cast<u16x8>(
        __builtin_shufflevector(v, u8x16{}, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
}

inline u8x16 NarrowBytes(u16x8 low, u16x8 high)
{
    return __builtin_shufflevector(reinterpret_cast<u8x16>(low), reinterpret_cast<u8x16>(high), 0, 2, 4, 6, 8,
                                   10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
}
