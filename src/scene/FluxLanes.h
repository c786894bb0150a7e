// The lanes the scene's lighting and culling are written over: one vertex or face at a time
// (TPlainSceneLanes), four (TVectorSceneLanes) or eight at once (TEightSceneLanes, AVX2), and the 3-vectors of
// lane values they work on.
// Every lane type does the same IEEE operations in the same order (float where the scene
// rounds to float32, double where it forms products in double), so all give the same bits.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "math/FluxMatrix.h"
#include "math/SimdTypes.h"
#include "math/Vectors4.h"

struct TPlainSceneLanes {
    static constexpr size_t Width = 1;
    using F = float;
    using D = double;
    using U = uint32_t;
    static U MakeU(const uint32_t* v) { return v[0]; }
    static void StoreU(U v, uint32_t* out) { out[0] = v; }
    static F Splat(float v) { return v; }
    static D Widen(F v) { return v; }
    static F Narrow(D v) { return static_cast<float>(v); }
    static D Sqrt(D v) { return std::sqrt(v); }
    static F ZeroWhereZero(F length, F v) { return length == 0 ? 0.0f : v; }
    // max(v, 0), NaN giving 0: a select, which the compiler keeps free of branches (a branch
    // on the sign of n . l or r . e would mispredict for a good share of the vertices).
    static F PositivePart(F v) { return v > 0 ? v : 0.0f; }
    // Weights from a unit-range value, to the nearest whole number with ties to even.
    static U Weights(D v) { return static_cast<uint32_t>(NearestEven(v * 255)); }
    // A bit for each lane where the mask holds.
    static uint32_t Bits(bool mask) { return mask ? 1 : 0; }
    // 0 where drop holds, else the weight.
    static U DropWhere(bool drop, U weight) { return drop ? 0 : weight; }
};

// Four vertices at once: floats four to a register, doubles two to a register in pairs. Two
// independent halves give the processor twice the work to overlap with the long chains of
// square roots and divisions.
template <class Half>
struct TDoublePair {
    Half Lo, Hi;
    friend TDoublePair operator+(const TDoublePair& a, const TDoublePair& b)
    {
        return {a.Lo + b.Lo, a.Hi + b.Hi};
    }
    friend TDoublePair operator-(const TDoublePair& a, const TDoublePair& b)
    {
        return {a.Lo - b.Lo, a.Hi - b.Hi};
    }
    friend TDoublePair operator*(const TDoublePair& a, const TDoublePair& b)
    {
        return {a.Lo * b.Lo, a.Hi * b.Hi};
    }
};

using TDouble4 = TDoublePair<f64x2>;

struct TVectorSceneLanes {
    static constexpr size_t Width = 4;
    using F = f32x4;
    using D = TDouble4;
    using U = u32x4;
    static U MakeU(const uint32_t* v) { return LoadUnaligned<u32x4>(v); }
    static void StoreU(U v, uint32_t* out) { StoreUnaligned(out, v); }
    static F Splat(float v) { return F{v, v, v, v}; }
    static D Widen(F v) { return {WidenLow(v), WidenHigh(v)}; }
    static F Narrow(const D& v) { return ::Narrow(v.Lo, v.Hi); }
    static D Sqrt(const D& v) { return {::Sqrt(v.Lo), ::Sqrt(v.Hi)}; }
    static F ZeroWhereZero(F length, F v) { return length == 0 ? F{} : v; }
    static F PositivePart(F v) { return Max(v, F{}); }
    static U Weights(const D& v)
    {
        constexpr double magic = 6755399441055744.0;  // as in NearestEven
        using i32x2 = int32_t __attribute__((vector_size(8)));
        const auto rounded = [](f64x2 x) {
            return __builtin_convertvector((x * 255 + magic) - magic, i32x2);
        };
        const i32x2 lo = rounded(v.Lo), hi = rounded(v.Hi);
        return std::bit_cast<U>(__builtin_shufflevector(lo, hi, 0, 1, 2, 3));
    }
    static U DropWhere(i32x4 drop, U weight) { return weight & ~std::bit_cast<U>(drop); }
    static uint32_t Bits(i32x4 mask) { return LaneBits(mask); }
};

// Eight vertices or faces at once in AVX2 registers, with the same operations as the four
// lanes: only for the functions compiled for AVX2 (TFluxScene::LightEight and CullEight), into
// which all of it is inlined, and AVX2 alone, without FMA, so no product and sum are ever
// fused.
struct TEightSceneLanes {
    static constexpr size_t Width = 8;
    using F = f32x8;
    using D = TDoublePair<f64x4>;
    using U = u32x8;
    static U MakeU(const uint32_t* v) { return LoadUnaligned<u32x8>(v); }
    static void StoreU(U v, uint32_t* out) { StoreUnaligned(out, v); }
    static F Splat(float v) { return F{} + v; }
    static D Widen(F v)
    {
        return {__builtin_convertvector(__builtin_shufflevector(v, v, 0, 1, 2, 3), f64x4),
                __builtin_convertvector(__builtin_shufflevector(v, v, 4, 5, 6, 7), f64x4)};
    }
    static F Narrow(const D& v)
    {
        const f32x4 lo = __builtin_convertvector(v.Lo, f32x4), hi = __builtin_convertvector(v.Hi, f32x4);
        return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
    }
    // In halves, by the baseline's square root, which the AVX2 functions encode as AVX: an
    // AVX2 intrinsic here would make this a function of its own, for AVX2 only.
    static D Sqrt(const D& v) { return {SqrtByHalves(v.Lo), SqrtByHalves(v.Hi)}; }
    static f64x4 SqrtByHalves(f64x4 v)
    {
        const f64x2 lo = ::Sqrt(__builtin_shufflevector(v, v, 0, 1)),
                    hi = ::Sqrt(__builtin_shufflevector(v, v, 2, 3));
        return __builtin_shufflevector(lo, hi, 0, 1, 2, 3);
    }
    static F ZeroWhereZero(F length, F v) { return length == 0 ? F{} : v; }
    // As the four lanes' Max(v, 0): 0 for NaN, and for either zero.
    static F PositivePart(F v) { return v > 0 ? v : F{}; }
    static U Weights(const D& v)
    {
        constexpr double magic = 6755399441055744.0;  // as in NearestEven
        const auto rounded = [](f64x4 x) {
            return __builtin_convertvector((x * 255 + magic) - magic, i32x4);
        };
        return std::bit_cast<U>(
            __builtin_shufflevector(rounded(v.Lo), rounded(v.Hi), 0, 1, 2, 3, 4, 5, 6, 7));
    }
    static U DropWhere(i32x8 drop, U weight) { return weight & ~std::bit_cast<U>(drop); }
    static uint32_t Bits(i32x8 mask)
    {
        return LaneBits(__builtin_shufflevector(mask, mask, 0, 1, 2, 3)) |
               LaneBits(__builtin_shufflevector(mask, mask, 4, 5, 6, 7)) << 4;
    }
};

template <class L>
struct TLaneVector {
    typename L::F x, y, z;
};

// Vector4Sub, Vector4Scale, Vector4Length, Vector4Normalize, Vector4Dot and Vector4Cross, lane
// by lane.
template <class L>
TLaneVector<L> Sub(const TLaneVector<L>& a, const TLaneVector<L>& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

template <class L>
TLaneVector<L> Scale(const TLaneVector<L>& v, typename L::F s)
{
    return {v.x * s, v.y * s, v.z * s};
}

template <class L>
typename L::F Length(const TLaneVector<L>& v)
{
    const typename L::D x = L::Widen(v.x), y = L::Widen(v.y), z = L::Widen(v.z);
    return L::Narrow(L::Sqrt(x * x + y * y + z * z));
}

// A vector of no length normalises to zero.
template <class L>
TLaneVector<L> Normalize(const TLaneVector<L>& v, typename L::F length)
{
    return {L::ZeroWhereZero(length, v.x / length), L::ZeroWhereZero(length, v.y / length),
            L::ZeroWhereZero(length, v.z / length)};
}

// Inlined: called apart, the lanes would go to memory and back for every call.
template <class L>
[[gnu::always_inline]] inline typename L::F Dot(const TLaneVector<L>& a, const TLaneVector<L>& b)
{
    return L::Narrow(L::Widen(a.x) * L::Widen(b.x) + L::Widen(a.y) * L::Widen(b.y) +
                     L::Widen(a.z) * L::Widen(b.z));
}

template <class L>
[[gnu::always_inline]] inline TLaneVector<L> Cross(const TLaneVector<L>& a, const TLaneVector<L>& b)
{
    const typename L::D ax = L::Widen(a.x), ay = L::Widen(a.y), az = L::Widen(a.z);
    const typename L::D bx = L::Widen(b.x), by = L::Widen(b.y), bz = L::Widen(b.z);
    return {L::Narrow(ay * bz - az * by), L::Narrow(az * bx - ax * bz), L::Narrow(ax * by - ay * bx)};
}

// x, y and z of four vectors, each vector loaded whole and the four turned into lanes: lanes
// filled one float at a time and then loaded would stall, the wide load waiting on the narrow
// stores.
[[gnu::always_inline]] inline void Transpose(const TVector4* a, const TVector4* b, const TVector4* c,
                                             const TVector4* d, f32x4& x, f32x4& y, f32x4& z)
{
    const f32x4 va = LoadUnaligned<f32x4>(a), vb = LoadUnaligned<f32x4>(b), vc = LoadUnaligned<f32x4>(c),
                vd = LoadUnaligned<f32x4>(d);
    const f32x4 xyAB = __builtin_shufflevector(va, vb, 0, 4, 1, 5),
                xyCD = __builtin_shufflevector(vc, vd, 0, 4, 1, 5);
    const f32x4 zwAB = __builtin_shufflevector(va, vb, 2, 6, 3, 7),
                zwCD = __builtin_shufflevector(vc, vd, 2, 6, 3, 7);
    x = __builtin_shufflevector(xyAB, xyCD, 0, 1, 4, 5);
    y = __builtin_shufflevector(xyAB, xyCD, 2, 3, 6, 7);
    z = __builtin_shufflevector(zwAB, zwCD, 0, 1, 4, 5);
}

// The vectors of the lanes' indices, lane by lane.
template <class L>
[[gnu::always_inline]] inline TLaneVector<L> Gather(const TVectors4& list, const int32_t* indices)
{
    const auto at = [&](size_t lane) { return list.Items(indices[lane]); };
    if constexpr (L::Width == 1) {
        return {at(0)->x, at(0)->y, at(0)->z};
    } else if constexpr (L::Width == 4) {
        TLaneVector<L> v;
        Transpose(at(0), at(1), at(2), at(3), v.x, v.y, v.z);
        return v;
    } else {
        static_assert(L::Width == 8);
        f32x4 x[2], y[2], z[2];
        for (size_t half = 0; half < 2; ++half)
            Transpose(at(4 * half), at(4 * half + 1), at(4 * half + 2), at(4 * half + 3), x[half], y[half],
                      z[half]);
        const auto join = [](f32x4 lo, f32x4 hi) {
            return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
        };
        return {join(x[0], x[1]), join(y[0], y[1]), join(z[0], z[1])};
    }
}

template <class L>
TLaneVector<L> Splat(const TVector4& v)
{
    return {L::Splat(v.x), L::Splat(v.y), L::Splat(v.z)};
}
