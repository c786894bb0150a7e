#include "surfaces/SystemSurfaces.h"

#include "surfaces/SurfaceBilinear.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <type_traits>

#include "math/SimdTypes.h"

// Bilinear scaled copy. One stepping loop; the samplers differ only in whether they test the
// source's bounds, the mixers only in how they do the three per-channel blends, and every
// combination gives exactly BlendPixels' results.

namespace {

// Two horizontally adjacent samples, (x, y) in the low half and (x + 1, y) in the high half.
using TSamplePair = uint64_t;

TSamplePair MakePair(TPixel left, TPixel right) { return left | TSamplePair{right} << 32; }

struct TPlainMixer {
    static TPixel Mix(TSamplePair top, TSamplePair bottom, int32_t wx, int32_t wy)
    {
        const TPixel a = BlendPixels(static_cast<TPixel>(top >> 32), static_cast<TPixel>(top), wx);
        const TPixel b = BlendPixels(static_cast<TPixel>(bottom >> 32), static_cast<TPixel>(bottom), wx);
        return BlendPixels(b, a, wy);
    }
};

// Channels in 16-bit lanes. With weights 0-255 every product stays below 65536 and every
// blended channel below 256, so the final saturating pack never clips and BlendPixels' cap is
// matched.
struct TVectorMixer {
    // Lanes 0-3 (the first pixel's channels) take 256 - weight, lanes 4-7 weight: 256 - w is
    // (w XOR 0xFFFF) + 257 in 16 bits, which spares a second broadcast.
    static u16x8 Weights(int32_t weight)
    {
        constexpr u16x8 flip{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0, 0},
            bias{257, 257, 257, 257, 0, 0, 0, 0};
        return ((u16x8{} + static_cast<uint16_t>(weight)) ^ flip) + bias;
    }

    static TPixel Mix(TSamplePair top, TSamplePair bottom, int32_t wx, int32_t wy)
    {
        // Left samples take 256 - wx, right samples wx; each product is shifted on its own,
        // as BlendPixels does, before the pairs are added.
        const u16x8 wxLanes = Weights(wx);
        const u16x8 t = (WidenBytes(top) * wxLanes) >> 8;
        const u16x8 b = (WidenBytes(bottom) * wxLanes) >> 8;
        // Lanes 0-3: the top blend a; lanes 4-7: the bottom blend b.
        const u16x8 rows = __builtin_shufflevector(t, b, 0, 1, 2, 3, 8, 9, 10, 11) +
                           __builtin_shufflevector(t, b, 4, 5, 6, 7, 12, 13, 14, 15);
        const u16x8 y = (rows * Weights(wy)) >> 8;
        return static_cast<TPixel>(
            NarrowSaturated(y + __builtin_shufflevector(y, y, 4, 5, 6, 7, 4, 5, 6, 7)));
    }
};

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

template <bool Simd>
void StretchBilinearWith(TSystemSurface& dest, const TSystemSurface& source, int32_t dx, int32_t dy,
                         int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh)
{
    Stretch<std::conditional_t<Simd, TVectorMixer, TPlainMixer>>(dest, source, dx, dy, dw, dh, sx, sy, sw,
                                                                 sh);
}

template void StretchBilinearWith<false>(TSystemSurface&, const TSystemSurface&, int32_t, int32_t, int32_t,
                                         int32_t, int32_t, int32_t, int32_t, int32_t);
template void StretchBilinearWith<true>(TSystemSurface&, const TSystemSurface&, int32_t, int32_t, int32_t,
                                        int32_t, int32_t, int32_t, int32_t, int32_t);

void TSystemSurface::StretchBilinear(const TSystemSurface& source, int32_t dx, int32_t dy, int32_t dw,
                                     int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh)
{
    StretchBilinearWith<true>(*this, source, dx, dy, dw, dh, sx, sy, sw, sh);
}
