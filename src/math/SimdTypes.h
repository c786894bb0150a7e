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
