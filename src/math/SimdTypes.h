// Four- to sixteen-lane values over the compiler's vector extensions (GCC and Clang). Lanes
// take the ordinary operators (+, -, *, &, |, ^, <<, >>, comparisons give all-ones lanes, and
// c ? a : b picks lane by lane), so a kernel written over them reads like its one-value form
// beside it; both are tested equal. On x86 (TARVO_X86) they compile to SSE2; where a kernel needs an
// instruction that the operators do not express (saturating packs, square roots), its wrapper
// lives here too, with a lane-by-lane form for other processors.
//
// Every kernel with a plain and a vector form chooses between them by one template parameter,
// bool Simd; the program runs the vector form, the tests hold the plain one against it.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "math/CpuFeatures.h"

#if defined(TARVO_X86)
#include <emmintrin.h>
#endif

using u8x16 = uint8_t __attribute__((vector_size(16)));
using i16x8 = int16_t __attribute__((vector_size(16)));
using u16x8 = uint16_t __attribute__((vector_size(16)));
using i32x4 = int32_t __attribute__((vector_size(16)));
using u32x4 = uint32_t __attribute__((vector_size(16)));
using u64x2 = uint64_t __attribute__((vector_size(16)));
using f32x4 = float __attribute__((vector_size(16)));
using f64x2 = double __attribute__((vector_size(16)));

// Eight lanes: for functions compiled for AVX2 (TARVO_AVX2) and what is inlined into them;
// elsewhere the compiler splits them into pairs of the four-lane registers.
using f32x8 = float __attribute__((vector_size(32)));
using f64x4 = double __attribute__((vector_size(32)));
using i32x8 = int32_t __attribute__((vector_size(32)));
using u32x8 = uint32_t __attribute__((vector_size(32)));
using u16x16 = uint16_t __attribute__((vector_size(32)));
using u8x32 = uint8_t __attribute__((vector_size(32)));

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

// Lane I of v in every lane.
template <int I>
inline f32x4 Broadcast(f32x4 v)
{
    return __builtin_shufflevector(v, v, I, I, I, I);
}

// A bit for each lane of a comparison's result, lane 0 the lowest.
inline uint32_t LaneBits(i32x4 mask)
{
#if defined(TARVO_X86)
    return static_cast<uint32_t>(_mm_movemask_ps(std::bit_cast<__m128>(mask)));
#else
    const u32x4 bits = std::bit_cast<u32x4>(mask) & u32x4{1, 2, 4, 8};
    return bits[0] | bits[1] | bits[2] | bits[3];
#endif
}

// ---- Pixels as 16-bit lanes: b, g, r, a of up to two pixels.

// The eight bytes of two pixels (the first in the low half), each widened to a 16-bit lane.
inline u16x8 WidenBytes(uint64_t twoPixels)
{
#if defined(TARVO_X86)
    const __m128i bytes = _mm_cvtsi64_si128(static_cast<int64_t>(twoPixels));
    return std::bit_cast<u16x8>(_mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
#else
    const u8x16 bytes = std::bit_cast<u8x16>(u64x2{twoPixels, 0});
    return __builtin_convertvector(__builtin_shufflevector(bytes, bytes, 0, 1, 2, 3, 4, 5, 6, 7), u16x8);
#endif
}

// The low eight lanes back to bytes, each clamped to 0 … 255 (lanes read as signed, so a
// negative lane gives 0): the two pixels, the first in the low half.
inline uint64_t NarrowSaturated(i16x8 lanes)
{
#if defined(TARVO_X86)
    const __m128i packed = _mm_packus_epi16(std::bit_cast<__m128i>(lanes), std::bit_cast<__m128i>(lanes));
    return std::bit_cast<u64x2>(packed)[0];
#else
    const i16x8 clamped = lanes < 0 ? i16x8{} : lanes > 255 ? i16x8{} + 255 : lanes;
    const u8x16 bytes = std::bit_cast<u8x16>(clamped);
    const u8x16 low =
        __builtin_shufflevector(bytes, bytes, 0, 2, 4, 6, 8, 10, 12, 14, 0, 2, 4, 6, 8, 10, 12, 14);
    return std::bit_cast<u64x2>(low)[0];
#endif
}

inline uint64_t NarrowSaturated(u16x8 lanes) { return NarrowSaturated(std::bit_cast<i16x8>(lanes)); }

// The same for pixels kept in 32-bit lanes: lanes 0 and 1 of pixels, widened, and back.
inline u16x8 WidenPixels(u32x4 pixels)
{
#if defined(TARVO_X86)
    return std::bit_cast<u16x8>(_mm_unpacklo_epi8(std::bit_cast<__m128i>(pixels), _mm_setzero_si128()));
#else
    return WidenBytes(std::bit_cast<u64x2>(pixels)[0]);
#endif
}

inline u32x4 NarrowPixels(i16x8 lanes)
{
#if defined(TARVO_X86)
    return std::bit_cast<u32x4>(
        _mm_packus_epi16(std::bit_cast<__m128i>(lanes), std::bit_cast<__m128i>(lanes)));
#else
    return std::bit_cast<u32x4>(u64x2{NarrowSaturated(lanes), 0});
#endif
}

// Two pixels from memory into lanes 0 and 1, and back.
inline u32x4 LoadPixelPair(const uint32_t* pixels)
{
#if defined(TARVO_X86)
    return std::bit_cast<u32x4>(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels)));
#else
    return u32x4{pixels[0], pixels[1], 0, 0};
#endif
}

inline void StorePixelPair(uint32_t* pixels, u32x4 lanes)
{
#if defined(TARVO_X86)
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels), std::bit_cast<__m128i>(lanes));
#else
    pixels[0] = lanes[0];
    pixels[1] = lanes[1];
#endif
}

// ---- Doubles.

// The low and the high two lanes of v, widened.
inline f64x2 WidenLow(f32x4 v)
{
#if defined(TARVO_X86)
    return std::bit_cast<f64x2>(_mm_cvtps_pd(std::bit_cast<__m128>(v)));
#else
    return f64x2{v[0], v[1]};
#endif
}

inline f64x2 WidenHigh(f32x4 v)
{
#if defined(TARVO_X86)
    const __m128 ps = std::bit_cast<__m128>(v);
    return std::bit_cast<f64x2>(_mm_cvtps_pd(_mm_movehl_ps(ps, ps)));
#else
    return f64x2{v[2], v[3]};
#endif
}

// Two pairs narrowed to float (rounded to nearest), lo in the low lanes.
inline f32x4 Narrow(f64x2 lo, f64x2 hi)
{
#if defined(TARVO_X86)
    return std::bit_cast<f32x4>(
        _mm_movelh_ps(_mm_cvtpd_ps(std::bit_cast<__m128d>(lo)), _mm_cvtpd_ps(std::bit_cast<__m128d>(hi))));
#else
    return f32x4{static_cast<float>(lo[0]), static_cast<float>(lo[1]), static_cast<float>(hi[0]),
                 static_cast<float>(hi[1])};
#endif
}

// The larger of each pair of lanes; b where they are equal or either is NaN, as SSE's max.
inline f32x4 Max(f32x4 a, f32x4 b)
{
#if defined(TARVO_X86)
    return std::bit_cast<f32x4>(_mm_max_ps(std::bit_cast<__m128>(a), std::bit_cast<__m128>(b)));
#else
    return a > b ? a : b;
#endif
}

// The correctly rounded square root of each lane.
inline f64x2 Sqrt(f64x2 v)
{
#if defined(TARVO_X86)
    return std::bit_cast<f64x2>(_mm_sqrt_pd(std::bit_cast<__m128d>(v)));
#else
    return f64x2{std::sqrt(v[0]), std::sqrt(v[1])};
#endif
}

inline f32x4 Sqrt(f32x4 v)
{
#if defined(__SSE2__)
    return std::bit_cast<f32x4>(_mm_sqrt_ps(std::bit_cast<__m128>(v)));
#else
    return f32x4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

// The same for eight lanes, for the AVX2 functions and what is inlined into them: one
// instruction on x86, named outright because the intrinsic is not inlined into helpers that are
// compiled for AVX2 only once inlined themselves; two four-lane roots elsewhere (and under clang,
// which checks the operand's register before the helper is inlined).
// (A template, so that only the AVX2 functions that use it instantiate it.)
template <typename V = f32x8>
[[gnu::always_inline]] inline V SqrtEight(V v)
{
    static_assert(std::is_same_v<V, f32x8>);
#if defined(TARVO_X86) && !defined(__clang__)  // clang sizes the operand before inlining: no ymm
    V root;
    asm("vsqrtps %1, %0" : "=x"(root) : "x"(v));
    return root;
#else
    const f32x4 low = Sqrt(f32x4(__builtin_shufflevector(v, v, 0, 1, 2, 3)));
    const f32x4 high = Sqrt(f32x4(__builtin_shufflevector(v, v, 4, 5, 6, 7)));
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
#endif
}

// ---- Bytes as 16-bit lanes: the low or high eight bytes of sixteen widened, and sixteen
// 16-bit lanes whose values fit a byte packed back into bytes.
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
