// The one definition of a span's per-pixel work, from which both span families are generated.
// Private to the rasterizer: EmuTexRect and EmuTexMap instantiate it with their own texel
// addressing, once with plain integers and once with SSE2 lanes.
//
// Every value a lane ends up holding stays within 0..65535: products of two bytes, the colour
// interpolation ((L * (256 - t) + R * t + 128) is at most 65408) and sums of two terms of at
// most 255. So 16-bit lanes, in SSE2 registers or packed two to a 32-bit word, give exactly
// the per-channel results, and the only saturation needed is the final pack of a sum.
#pragma once

#include "raster/EmuTypeDef.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
struct TScalarLanes {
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
inline void ScalarSpan(TPixel* dest, int32_t count, TPixel left, TPixel right, F fetch)
{
    using L = TScalarLanes;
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

#if defined(__SSE2__)
// SSE2: two pixels (or one, in the low half) as eight 16-bit lanes b, g, r, a, b, g, r, a.
struct TSse2Lanes {
    using Px = __m128i;
    using Factor = __m128i;  // broadcast to the four lanes of its pixel
    static Px Unpack(__m128i packed) { return _mm_unpacklo_epi8(packed, _mm_setzero_si128()); }
    static __m128i Pack(Px p) { return _mm_packus_epi16(p, p); }
    static Px Mul(Px a, Px b) { return _mm_srli_epi16(_mm_mullo_epi16(a, b), 8); }
    static Px Not(Px a) { return _mm_xor_si128(a, _mm_set1_epi16(255)); }
    static Px Add(Px a, Px b) { return _mm_add_epi16(a, b); }
    static Px AlphaOf(Px a) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xFF), 0xFF); }
    static Px NoAlpha(Px a) { return _mm_and_si128(a, _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1)); }
    static Px LumAlpha(Px a)
    {
        const __m128i terms = _mm_srli_epi16(_mm_mullo_epi16(a, _mm_set_epi16(0, 5, 8, 3, 0, 5, 8, 3)), 4);
        // Lane 3 of each pixel gathers lanes 0 + 1 + 2 (its own lane holds 0).
        const __m128i sum =
            _mm_add_epi16(_mm_add_epi16(_mm_shufflehi_epi16(_mm_shufflelo_epi16(terms, 0x00), 0x00),
                                        _mm_shufflehi_epi16(_mm_shufflelo_epi16(terms, 0x55), 0x55)),
                          _mm_shufflehi_epi16(_mm_shufflelo_epi16(terms, 0xAA), 0xAA));
        const __m128i alphaLane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
        return _mm_or_si128(_mm_andnot_si128(alphaLane, a), _mm_and_si128(alphaLane, sum));
    }
    // The same exact rewriting as the plain form; 16-bit lanes wrap like the word lanes.
    struct Gradient {
        __m128i base, diff;
        Gradient(TPixel left, TPixel right)
        {
            const __m128i l = Unpack(_mm_set1_epi32(static_cast<int32_t>(left)));
            const __m128i r = Unpack(_mm_set1_epi32(static_cast<int32_t>(right)));
            base = _mm_add_epi16(_mm_slli_epi16(l, 8), _mm_set1_epi16(128));
            diff = _mm_sub_epi16(r, l);
        }
        Px At(__m128i t) const { return _mm_srli_epi16(_mm_add_epi16(base, _mm_mullo_epi16(diff, t)), 8); }
    };
};

template <TSpanMember M, class F>
inline void Sse2Span(TPixel* dest, int32_t count, TPixel left, TPixel right, F fetch)
{
    using L = TSse2Lanes;
    if constexpr (M.Combine == TSpanCombine::Keep) {
        return;
    } else {
        // The accumulators of the pair's two pixels, each in its four lanes; 16-bit lanes wrap
        // exactly like the 16-bit accumulator.
        const uint32_t step = UsesColour(M) ? ColourStep(count) : 0;
        const auto s1 = static_cast<int16_t>(step), s2 = static_cast<int16_t>(2 * step);
        [[maybe_unused]] __m128i acc = _mm_set_epi16(s2, s2, s2, s2, s1, s1, s1, s1);
        [[maybe_unused]] const __m128i pairStep = _mm_set1_epi16(s2);
        [[maybe_unused]] const L::Gradient gradient(left, right);
        int32_t i = 0;
        for (; i + 2 <= count; i += 2) {
            __m128i c = _mm_setzero_si128();
            if constexpr (UsesColour(M)) {
                c = gradient.At(_mm_srli_epi16(acc, 8));
                acc = _mm_add_epi16(acc, pairStep);
            }
            __m128i t = _mm_setzero_si128();
            if constexpr (UsesTexel(M)) {
                const TPixel t0 = fetch.Texel();
                fetch.Advance();
                const TPixel t1 = fetch.Texel();
                fetch.Advance();
                t = L::Unpack(_mm_set_epi32(0, 0, static_cast<int32_t>(t1), static_cast<int32_t>(t0)));
            }
            const __m128i d = L::Unpack(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(dest + i)));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dest + i), L::Pack(Shade<L, M>(t, c, d)));
        }
        if (i < count) {
            __m128i c = _mm_setzero_si128();
            if constexpr (UsesColour(M))
                c = gradient.At(_mm_srli_epi16(acc, 8));
            __m128i t = _mm_setzero_si128();
            if constexpr (UsesTexel(M))
                t = L::Unpack(_mm_cvtsi32_si128(static_cast<int32_t>(fetch.Texel())));
            const __m128i d = L::Unpack(_mm_cvtsi32_si128(static_cast<int32_t>(dest[i])));
            dest[i] = static_cast<TPixel>(_mm_cvtsi128_si32(L::Pack(Shade<L, M>(t, c, d))));
        }
    }
}
#endif

#if defined(__SSE2__)
constexpr bool HasSse2 = true;
#else
constexpr bool HasSse2 = false;
#endif

// One span of member M from any fetch: the SSE2 form when Simd is asked for and built.
template <TSpanMember M, bool Simd, typename F>
inline void RunSpan(TPixel* dest, int32_t count, TPixel left, TPixel right, const F& fetch)
{
#if defined(__SSE2__)
    if constexpr (Simd) {
        Sse2Span<M>(dest, count, left, right, fetch);
        return;
    }
#endif
    ScalarSpan<M>(dest, count, left, right, fetch);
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
