#include "surfaces/SystemSurfaces.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Bilinear scaled copy. One stepping loop; the samplers differ only in whether they test the
// source's bounds, the mixers only in how they do the three per-channel blends, and every
// combination gives exactly BlendPixels' results.

namespace {

// Two horizontally adjacent samples, (x, y) in the low half and (x + 1, y) in the high half.
using TSamplePair = uint64_t;

TSamplePair MakePair(TPixel left, TPixel right) { return left | TSamplePair{right} << 32; }

struct TScalarMixer {
    static TPixel Mix(TSamplePair top, TSamplePair bottom, int32_t wx, int32_t wy)
    {
        const TPixel a = BlendPixels(static_cast<TPixel>(top >> 32), static_cast<TPixel>(top), wx);
        const TPixel b = BlendPixels(static_cast<TPixel>(bottom >> 32), static_cast<TPixel>(bottom), wx);
        return BlendPixels(b, a, wy);
    }
};

#if defined(__SSE2__)
struct TSse2Mixer {
    // Channels in 16-bit lanes. With weights 0-255 every product stays below 65536 and every
    // blended channel below 256, so the final saturating pack never clips and BlendPixels' cap
    // is matched.
    // [256 - w] x 4, then [w] x 4: 256 - w is (w XOR 0xFFFF) + 257 in 16 bits.
    static __m128i Weights(int32_t weight)
    {
        const __m128i flip = _mm_set_epi16(0, 0, 0, 0, -1, -1, -1, -1);
        const __m128i bias = _mm_set_epi16(0, 0, 0, 0, 257, 257, 257, 257);
        return _mm_add_epi16(_mm_xor_si128(_mm_set1_epi16(static_cast<int16_t>(weight)), flip), bias);
    }

    static TPixel Mix(TSamplePair top, TSamplePair bottom, int32_t wx, int32_t wy)
    {
        const __m128i zero = _mm_setzero_si128();
        // Left samples take 256 - wx, right samples wx; each product is shifted on its own,
        // as BlendPixels does, before the pairs are added.
        const __m128i wxLanes = Weights(wx);
        const __m128i t = _mm_srli_epi16(
            _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<int64_t>(top)), zero), wxLanes),
            8);
        const __m128i b = _mm_srli_epi16(
            _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<int64_t>(bottom)), zero),
                            wxLanes),
            8);
        // Lanes 0-3: the top blend a; lanes 4-7: the bottom blend b.
        const __m128i rows = _mm_add_epi16(_mm_unpacklo_epi64(t, b), _mm_unpackhi_epi64(t, b));
        const __m128i y = _mm_srli_epi16(_mm_mullo_epi16(rows, Weights(wy)), 8);
        const __m128i result = _mm_add_epi16(y, _mm_unpackhi_epi64(y, y));
        return static_cast<TPixel>(_mm_cvtsi128_si32(_mm_packus_epi16(result, result)));
    }
};
#endif

// Samples outside the source surface are 0, as GetPixel gives them.
struct TCheckedSampler {
    static const TPixel* Row(const TSystemSurface& source, int64_t y)
    {
        return y < 0 || y >= source.Height ? nullptr : source.ScanLine(static_cast<int32_t>(y));
    }
    static TSamplePair Pair(const TPixel* row, int64_t x, int64_t width)
    {
        const auto at = [&](int64_t i) {
            return row != nullptr && static_cast<uint64_t>(i) < static_cast<uint64_t>(width) ? row[i] : 0;
        };
        return MakePair(at(x), at(x + 1));
    }
};

// For calls whose every sample lies inside the source, the controller's among them.
struct TInsideSampler {
    static const TPixel* Row(const TSystemSurface& source, int64_t y)
    {
        return source.ScanLine(static_cast<int32_t>(y));
    }
    static TSamplePair Pair(const TPixel* row, int64_t x, int64_t)
    {
        TSamplePair pair;
        std::memcpy(&pair, row + x, sizeof pair);
        return pair;
    }
};

struct TSteps {
    int64_t xs, ys;
};

template <typename TMixer, typename TSampler>
void StretchRows(TSystemSurface& dest, const TSystemSurface& source, int32_t dx, int32_t dy, int32_t dw,
                 int32_t dh, int32_t sx, int32_t sy, TSteps steps)
{
    const int64_t width = source.Width;
    int64_t fy = int64_t{sy} * 65536;
    for (int32_t r = 0; r < dh; ++r, fy += steps.ys) {
        const int64_t y = fy >> 16;
        const auto wy = static_cast<int32_t>((fy & 0xFFFF) >> 8);
        const TPixel* row0 = TSampler::Row(source, y);
        const TPixel* row1 = TSampler::Row(source, y + 1);
        TPixel* out = dest.ScanLine(dy + r) + dx;
        int64_t fx = int64_t{sx} * 65536;
        for (int32_t i = 0; i < dw; ++i, fx += steps.xs) {
            const int64_t x = fx >> 16;
            const auto wx = static_cast<int32_t>((fx & 0xFFFF) >> 8);
            out[i] = TMixer::Mix(TSampler::Pair(row0, x, width), TSampler::Pair(row1, x, width), wx, wy);
        }
    }
}

// True when the samples at first and first + 1, ..., last and last + 1 (positions in 16.16) all
// lie in 0 .. size - 1; the positions between them lie between them.
bool Inside(int64_t first, int64_t last, int32_t size)
{
    return std::min(first, last) >= 0 && (std::max(first, last) >> 16) + 1 < size;
}

// Steps are formed in 64 bits: a source wider than 32767 pixels would overflow the 16.16
// product in 32 bits, and the positions stay exact for any rectangle a caller can name.
template <typename TMixer>
void Stretch(TSystemSurface& dest, const TSystemSurface& source, int32_t dx, int32_t dy, int32_t dw,
             int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh)
{
    assert(dw >= 1 && dh >= 1 && dx >= 0 && dy >= 0 && dx + dw <= dest.Width && dy + dh <= dest.Height);
    const TSteps steps{(int64_t{sw} - 1) * 65536 / dw, (int64_t{sh} - 1) * 65536 / dh};  // toward zero
    const int64_t fx0 = int64_t{sx} * 65536, fy0 = int64_t{sy} * 65536;
    if (Inside(fx0, fx0 + (dw - 1) * steps.xs, source.Width) &&
        Inside(fy0, fy0 + (dh - 1) * steps.ys, source.Height))
        StretchRows<TMixer, TInsideSampler>(dest, source, dx, dy, dw, dh, sx, sy, steps);
    else
        StretchRows<TMixer, TCheckedSampler>(dest, source, dx, dy, dw, dh, sx, sy, steps);
}

}  // namespace

void TSystemSurface::StretchBilinearScalar(const TSystemSurface& source, int32_t dx, int32_t dy, int32_t dw,
                                           int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh)
{
    Stretch<TScalarMixer>(*this, source, dx, dy, dw, dh, sx, sy, sw, sh);
}

#if defined(__SSE2__)
void TSystemSurface::StretchBilinearSse2(const TSystemSurface& source, int32_t dx, int32_t dy, int32_t dw,
                                         int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh)
{
    Stretch<TSse2Mixer>(*this, source, dx, dy, dw, dh, sx, sy, sw, sh);
}
#endif

void TSystemSurface::StretchBilinear(const TSystemSurface& source, int32_t dx, int32_t dy, int32_t dw,
                                     int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh)
{
#if defined(__SSE2__)
    StretchBilinearSse2(source, dx, dy, dw, dh, sx, sy, sw, sh);
#else
    StretchBilinearScalar(source, dx, dy, dw, dh, sx, sy, sw, sh);
#endif
}
