// The one definition of a span's per-pixel work, from which both span families are generated.
// Private to the rasterizer: EmuTexRect and EmuTexMap instantiate it with their own texel
// addressing, once with plain integers and once with vector lanes.
//
// Every value a lane ends up holding stays within 0..65535: products of two bytes, the colour
// interpolation ((L * (256 - t) + R * t + 128) is at most 65408) and sums of two terms of at
// most 255. So 16-bit lanes, in vector registers or packed two to a 32-bit word, give exactly
// the per-channel results, and the only saturation needed is the final pack of a sum.
#pragma once

#include "raster/EmuTypeDef.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "math/SimdTypes.h"

namespace EmuSpanDetail {

// The per-pixel work for one behaviour. T is the texel, C the interpolated colour and D the
// destination, each unpacked by the lane type L; the result still needs L::Pack.
template <class L, TSpanMember M>
inline typename L::Px Shade(typename L::Px T, typename L::Px C, typename L::Px D)
{
    using C_ = TSpanCombine;
    typename L::Px S = C;
    if constexpr (UsesTexel(M)) {
        S = T;
        if constexpr (Inverts(M))
            S = L::Not(S);
        if constexpr (Modulates(M))
            S = L::Mul(S, C);
        if constexpr (LumFactor(M) && M.Combine != C_::Copy)
            S = L::LumAlpha(S);
    }
    if constexpr (M.Combine == C_::Copy) {
        return S;
    } else if constexpr (M.Combine == C_::Keep) {
        return D;
    } else if constexpr (M.Combine == C_::DestMultiply) {
        return L::Mul(D, S);
    } else if constexpr (M.Combine == C_::AddDest) {
        return L::Add(S, D);
    } else if constexpr (M.Combine == C_::AddDestMultiply) {
        return L::Add(S, L::Mul(D, S));
    } else {
        typename L::Factor A = L::AlphaOf(S);
        if constexpr (InvertsFactor(M))
            A = L::Not(A);
        if constexpr (M.Combine == C_::DestInvAlpha)
            return L::NoAlpha(L::Mul(D, L::Not(A)));
        else if constexpr (M.Combine == C_::AddDestInvAlpha)
            return L::Add(S, L::NoAlpha(L::Mul(D, L::Not(A))));
        else if constexpr (M.Combine == C_::AlphaAddDest)
            return L::Add(L::NoAlpha(L::Mul(S, A)), D);
        else
            return L::NoAlpha(L::Add(L::Mul(S, A), L::Mul(D, L::Not(A))));
    }
}

// Texel addressing of the rectangle family: one source row, column U shr 16.
struct TRectFetch {
    const TPixel* Row;
    uint32_t U, UStep;
    TPixel Texel() const { return Row[U >> 16]; }
    void Advance() { U += UStep; }
};

// Texel addressing of the map family: row V shr 16, column U shr 16 of the source.
struct TMapFetch {
    const uint8_t* Bits;
    uint32_t U, V, UStep, VStep;
    ptrdiff_t Pitch;
    TPixel Texel() const
    {
        return reinterpret_cast<const TPixel*>(Bits + static_cast<ptrdiff_t>(V >> 16) * Pitch)[U >> 16];
    }
    void Advance()
    {
        U += UStep;
        V += VStep;
    }
};

// Plain integers: a pixel as two words of two 16-bit lanes, blue and red in one, green and
// alpha in the other. A lane times one common byte stays below 65536, so one multiplication
// serves two channels; only texel times colour needs one per channel.
struct TPlainSpanLanes {
    struct Px {
        uint32_t br, ga;
    };
    struct Factor {
        uint32_t v;  // one byte, the same for every channel
    };
    static constexpr uint32_t Bytes = 0x00FF00FF;

    static Px Unpack(TPixel p) { return {p & Bytes, (p >> 8) & Bytes}; }
    // Lanes above 255 only come from a sum (at most 510) and saturate there.
    static uint32_t Saturate(uint32_t x) { return (x | ((x >> 8) & 0x00010001) * 255) & Bytes; }
    static TPixel Pack(Px x) { return Saturate(x.br) | Saturate(x.ga) << 8; }
    static uint32_t MulLanes(uint32_t a, uint32_t b)
    {
        return (((a & 0xFFFF) * (b & 0xFFFF)) >> 8) | (((a >> 16) * (b >> 16)) >> 8) << 16;
    }
    static Px Mul(Px a, Px b) { return {MulLanes(a.br, b.br), MulLanes(a.ga, b.ga)}; }
    static Px Mul(Px a, Factor f) { return {((a.br * f.v) >> 8) & Bytes, ((a.ga * f.v) >> 8) & Bytes}; }
    static Px Not(Px a) { return {a.br ^ Bytes, a.ga ^ Bytes}; }
    static Factor Not(Factor f) { return {f.v ^ 255}; }
    static Px Add(Px a, Px b) { return {a.br + b.br, a.ga + b.ga}; }
    static Factor AlphaOf(Px a) { return {a.ga >> 16}; }
    static Px NoAlpha(Px a) { return {a.br, a.ga & 0xFFFF}; }
    // Each term is truncated on its own, so the sum is at most 253.
    static Px LumAlpha(Px a)
    {
        const uint32_t lum =
            ((3 * (a.br & 0xFFFF)) >> 4) + ((8 * (a.ga & 0xFFFF)) >> 4) + ((5 * (a.br >> 16)) >> 4);
        return {a.br, (a.ga & 0xFFFF) | lum << 16};
    }

    // (L * (256 - t) + R * t + 128) shr 8 as (L * 256 + 128 + (R - L) * t) shr 8: every lane's
    // true value lies in 0 .. 65408, so the word holds it exactly even though a negative
    // difference borrows from the lane above on the way.
    struct Gradient {
        uint32_t baseBr, baseGa, diffBr, diffGa;
        Gradient(TPixel left, TPixel right)
        {
            const Px l = Unpack(left), r = Unpack(right);
            baseBr = (l.br << 8) + 0x00800080;
            baseGa = (l.ga << 8) + 0x00800080;
            diffBr = r.br - l.br;
            diffGa = r.ga - l.ga;
        }
        Px At(uint32_t t) const
        {
            return {((baseBr + diffBr * t) >> 8) & Bytes, ((baseGa + diffGa * t) >> 8) & Bytes};
        }
    };
};

// The colour walk of a span: the accumulator is 16 bits wide and advances before each use,
// so the first pixel is already one step away from ColorLeft.
inline uint32_t ColourStep(int32_t count) { return static_cast<uint32_t>(65280 / count); }

template <TSpanMember M, class F>
inline void PlainSpan(TPixel* dest, int32_t count, TPixel left, TPixel right, F fetch)
{
    using L = TPlainSpanLanes;
    if constexpr (M.Combine == TSpanCombine::Keep) {
        return;
    } else {
        [[maybe_unused]] const uint32_t step = UsesColour(M) ? ColourStep(count) : 0;
        [[maybe_unused]] const L::Gradient gradient(left, right);
        [[maybe_unused]] uint16_t acc = 0;
        for (int32_t i = 0; i < count; ++i) {
            L::Px c{};
            if constexpr (UsesColour(M)) {
                acc = static_cast<uint16_t>(acc + step);
                c = gradient.At(acc >> 8);
            }
            L::Px t{};
            if constexpr (UsesTexel(M)) {
                t = L::Unpack(fetch.Texel());
                fetch.Advance();
            }
            dest[i] = L::Pack(Shade<L, M>(t, c, L::Unpack(dest[i])));
        }
    }
}

// Two pixels (or one, in the low half) as eight 16-bit lanes b, g, r, a, b, g, r, a.
struct TVectorSpanLanes {
    using Px = u16x8;
    using Factor = u16x8;  // broadcast to the four lanes of its pixel
    static Px Unpack(u32x4 pixels) { return WidenPixels(pixels); }
    static u32x4 Pack(Px p) { return NarrowPixels(std::bit_cast<i16x8>(p)); }
    static Px Mul(Px a, Px b) { return (a * b) >> 8; }
    static Px Not(Px a) { return a ^ 255; }
    static Px Add(Px a, Px b) { return a + b; }
    static Px AlphaOf(Px a) { return __builtin_shufflevector(a, a, 3, 3, 3, 3, 7, 7, 7, 7); }
    static Px NoAlpha(Px a) { return a & Px{0xFFFF, 0xFFFF, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0}; }
    static Px LumAlpha(Px a)
    {
        const Px terms = (a * Px{3, 8, 5, 0, 3, 8, 5, 0}) >> 4;
        const Px sum = __builtin_shufflevector(terms, terms, 0, 0, 0, 0, 4, 4, 4, 4) +
                       __builtin_shufflevector(terms, terms, 1, 1, 1, 1, 5, 5, 5, 5) +
                       __builtin_shufflevector(terms, terms, 2, 2, 2, 2, 6, 6, 6, 6);
        // Lane 3 of each pixel takes the sum of its lanes 0 + 1 + 2.
        constexpr Px alphaLane{0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF};
        return (a & ~alphaLane) | (sum & alphaLane);
    }
    // The same exact rewriting as the plain form; 16-bit lanes wrap like the word lanes.
    struct Gradient {
        u16x8 base, diff;
        Gradient(TPixel left, TPixel right)
        {
            const u16x8 l = Unpack(u32x4{} + left), r = Unpack(u32x4{} + right);
            base = (l << 8) + 128;
            diff = r - l;
        }
        Px At(u16x8 t) const { return (base + diff * t) >> 8; }
    };
};

// Two pixels at once, then the last one alone when the count is odd.
template <TSpanMember M, class F>
inline void VectorSpan(TPixel* dest, int32_t count, TPixel left, TPixel right, F fetch)
{
    using L = TVectorSpanLanes;
    if constexpr (M.Combine == TSpanCombine::Keep) {
        return;
    } else {
        // The accumulators of the pair's two pixels, each in its four lanes; 16-bit lanes wrap
        // exactly like the 16-bit accumulator.
        const uint32_t step = UsesColour(M) ? ColourStep(count) : 0;
        const auto s1 = static_cast<uint16_t>(step), s2 = static_cast<uint16_t>(2 * step);
        [[maybe_unused]] u16x8 acc{s1, s1, s1, s1, s2, s2, s2, s2};
        [[maybe_unused]] const u16x8 pairStep = u16x8{} + s2;
        [[maybe_unused]] const L::Gradient gradient(left, right);
        int32_t i = 0;
        for (; i + 2 <= count; i += 2) {
            u16x8 c{};
            if constexpr (UsesColour(M)) {
                c = gradient.At(acc >> 8);
                acc += pairStep;
            }
            u16x8 t{};
            if constexpr (UsesTexel(M)) {
                const TPixel t0 = fetch.Texel();
                fetch.Advance();
                const TPixel t1 = fetch.Texel();
                fetch.Advance();
                t = L::Unpack(u32x4{t0, t1});
            }
            StorePixelPair(dest + i, L::Pack(Shade<L, M>(t, c, L::Unpack(LoadPixelPair(dest + i)))));
        }
        if (i < count) {
            u16x8 c{};
            if constexpr (UsesColour(M))
                c = gradient.At(acc >> 8);
            u16x8 t{};
            if constexpr (UsesTexel(M))
                t = L::Unpack(u32x4{fetch.Texel()});
            dest[i] = L::Pack(Shade<L, M>(t, c, L::Unpack(u32x4{dest[i]})))[0];
        }
    }
}

// One span of member M from any fetch, in the vector form when Simd is asked for.
template <TSpanMember M, bool Simd, typename F>
inline void RunSpan(TPixel* dest, int32_t count, TPixel left, TPixel right, const F& fetch)
{
    if constexpr (Simd)
        VectorSpan<M>(dest, count, left, right, fetch);
    else
        PlainSpan<M>(dest, count, left, right, fetch);
}

// A family's routine for every member, in member order: Entry<M, Simd>::Run of each.
template <typename Proc, template <TSpanMember, bool> class Entry, bool Simd, size_t... I>
constexpr std::array<Proc, SpanMemberCount> MakeSpanTable(std::index_sequence<I...>)
{
    return {&Entry<SpanMembers[I], Simd>::Run...};
}

template <typename Proc, template <TSpanMember, bool> class Entry, bool Simd>
constexpr std::array<Proc, SpanMemberCount>
    SpanTable = MakeSpanTable<Proc, Entry, Simd>(std::make_index_sequence<SpanMemberCount>());

}  // namespace EmuSpanDetail
