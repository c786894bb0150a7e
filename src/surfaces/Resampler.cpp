// The eight-lane values pass only between functions that are all inlined into the one AVX2
// function that uses them, so the compilers' note on their changed calling convention does
// not apply.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include "surfaces/Resampler.h"

#include <algorithm>
#include <cstring>

#include "math/CpuFeatures.h"
#include "math/SimdTypes.h"
#include "surfaces/ResamplerInternal.h"

// Eight pixels' bytes widened and packed within each 16-byte half, as AVX2 unpacks and packs:
// the low eight bytes of each half, the high eight, and the two narrowed back in place.
// Outside the unnamed namespace, so that they add to the four-pixel forms' overloads.
[[gnu::always_inline]] static inline u16x16 WidenLow(u8x32 v)
{
    return reinterpret_cast<u16x16>(__builtin_shufflevector(v, u8x32{}, 0, 32, 1, 33, 2, 34, 3, 35, 4, 36, 5,
                                                            37, 6, 38, 7, 39, 16, 48, 17, 49, 18, 50, 19, 51,
                                                            20, 52, 21, 53, 22, 54, 23, 55));
}

[[gnu::always_inline]] static inline u16x16 WidenHigh(u8x32 v)
{
    return reinterpret_cast<u16x16>(__builtin_shufflevector(v, u8x32{}, 8, 40, 9, 41, 10, 42, 11, 43, 12, 44,
                                                            13, 45, 14, 46, 15, 47, 24, 56, 25, 57, 26, 58,
                                                            27, 59, 28, 60, 29, 61, 30, 62, 31, 63));
}

[[gnu::always_inline]] static inline u8x32 NarrowBytes(u16x16 low, u16x16 high)
{
    return __builtin_shufflevector(reinterpret_cast<u8x32>(low), reinterpret_cast<u8x32>(high), 0, 2, 4, 6, 8,
                                   10, 12, 14, 32, 34, 36, 38, 40, 42, 44, 46, 16, 18, 20, 22, 24, 26, 28, 30,
                                   48, 50, 52, 54, 56, 58, 60, 62);
}

namespace {

constexpr uint32_t Half = TResampleTaps::WeightOne / 2;

}  // namespace

void TResampleTaps::Make(int32_t source, int32_t dest)
{
    if (source == Source && dest == Dest)
        return;
    Source = source;
    Dest = dest;
    Stride = dest >= source ? 2 : (source + dest - 1) / dest + 1;
    const size_t n = static_cast<size_t>(dest);
    First.assign(n, 0);
    Count.assign(n, 0);
    Weights.assign(n * static_cast<size_t>(Stride), 0);
    for (int32_t d = 0; d < dest; ++d) {
        int32_t* w = Weights.data() + static_cast<size_t>(d) * static_cast<size_t>(Stride);
        const size_t i = static_cast<size_t>(d);
        if (dest >= source) {
            // The centre of destination pixel d in source pixels, in 1/WeightOne steps.
            const int64_t centre =
                (int64_t{2 * d + 1} * source * WeightOne) / (int64_t{2} * dest) - WeightOne / 2;
            const int32_t pos =
                static_cast<int32_t>(std::clamp<int64_t>(centre, 0, int64_t{source - 1} * WeightOne));
            const int32_t fraction = pos & (WeightOne - 1);
            First[i] = pos >> WeightShift;
            Count[i] = fraction == 0 ? 1 : 2;
            w[0] = WeightOne - fraction;
            w[1] = fraction;
            continue;
        }
        // Source pixel s spans [s * dest, (s + 1) * dest) and destination pixel d spans
        // [d * source, (d + 1) * source): each source pixel weighs what of it d covers.
        const int64_t begin = int64_t{d} * source;
        const int64_t end = begin + source;
        const int32_t first = static_cast<int32_t>(begin / dest);
        const int32_t last = static_cast<int32_t>((end - 1) / dest);
        First[i] = first;
        Count[i] = last - first + 1;
        int32_t sum = 0;
        int32_t largest = 0;
        for (int32_t s = first; s <= last; ++s) {
            const int64_t overlap = std::min(int64_t{s + 1} * dest, end) - std::max(int64_t{s} * dest, begin);
            const int32_t k = s - first;
            w[k] = static_cast<int32_t>(overlap * WeightOne / source);
            sum += w[k];
            if (w[k] > w[largest])
                largest = k;
        }
        // What the rounding down lost goes to the largest share, so a flat picture stays flat.
        w[largest] += WeightOne - sum;
    }
    PairStride = (Stride + 1) / 2;
    PairWeights.assign(n * static_cast<size_t>(PairStride) * 8, 0);
    for (size_t d = 0; d < n; ++d)
        for (int32_t k = 0; k < Count[d]; ++k)
            for (size_t lane = 0; lane < 4; ++lane)
                PairWeights[(d * static_cast<size_t>(PairStride) + static_cast<size_t>(k / 2)) * 8 +
                            static_cast<size_t>(k % 2) * 4 + lane] =
                    static_cast<uint16_t>(Weights[d * static_cast<size_t>(Stride) + static_cast<size_t>(k)]);
}

void TResampleState::Prepare(int32_t sourceWidth, int32_t sourceHeight, int32_t destWidth, int32_t destHeight)
{
    Horizontal.Make(sourceWidth, destWidth);
    Vertical.Make(sourceHeight, destHeight);
    // The horizontal pass reads every pair of a destination pixel's taps, used or not (at weight
    // 0), so up to two pixels a pair past the last row's end.
    // A grown height keeps the source's rows at the destination's width instead.
    // A grown height keeps the source's rows at the destination's width instead, and a copy
    // of the source's last row.
    const size_t rows = destHeight > sourceHeight
                            ? static_cast<size_t>(destWidth) * static_cast<size_t>(sourceHeight) +
                                  static_cast<size_t>(sourceWidth)
                            : static_cast<size_t>(sourceWidth) * static_cast<size_t>(destHeight);
    Rows.resize(rows + 2 * static_cast<size_t>(Horizontal.PairStride));
}

namespace {

// Per channel (sum of channel * weight + Half) / WeightOne over the taps of destination pixel d;
// every sum fits 16 bits. The SIMD form takes the taps two neighbours at a time; an odd count
// reads one more pixel, at weight 0.
template <bool Simd>
[[gnu::always_inline]] inline TPixel FilterPixel(const TPixel* row, const TResampleTaps& taps, size_t d)
{
    const TPixel* from = row + taps.First[d];
    const int32_t count = taps.Count[d];
    if constexpr (Simd) {
        const uint16_t* weights = taps.PairWeights.data() + d * static_cast<size_t>(taps.PairStride) * 8;
        u16x8 sum = {};
        for (int32_t k = 0; k < count; k += 2, weights += 8) {
            uint64_t pair;
            std::memcpy(&pair, from + k, sizeof pair);
            sum += WidenBytes(pair) * LoadUnaligned<u16x8>(weights);
        }
        sum += __builtin_shufflevector(sum, sum, 4, 5, 6, 7, 0, 1, 2, 3);
        sum = (sum + static_cast<uint16_t>(Half)) >> TResampleTaps::WeightShift;
        return static_cast<TPixel>(NarrowSaturated(sum));
    } else {
        const int32_t* weights = taps.Weights.data() + d * static_cast<size_t>(taps.Stride);
        TPixel pixel = 0;
        for (uint32_t shift = 0; shift < 32; shift += 8) {
            uint32_t sum = Half;
            for (int32_t k = 0; k < count; ++k)
                sum += (from[k] >> shift & 0xFF) * static_cast<uint32_t>(weights[k]);
            pixel |= (sum >> TResampleTaps::WeightShift) << shift;
        }
        return pixel;
    }
}

// One channel of one pixel through the vertical taps, pitch pixels apart.
inline TPixel FilterColumn(const TPixel* column, size_t pitch, const int32_t* weights, int32_t count)
{
    TPixel pixel = 0;
    for (uint32_t shift = 0; shift < 32; shift += 8) {
        uint32_t sum = Half;
        for (int32_t k = 0; k < count; ++k)
            sum +=
                (column[static_cast<size_t>(k) * pitch] >> shift & 0xFF) * static_cast<uint32_t>(weights[k]);
        pixel |= (sum >> TResampleTaps::WeightShift) << shift;
    }
    return pixel;
}

// One row through the vertical taps from the source rows they name; the SIMD form takes four
// pixels at a time and leaves the last few of a row to the one-pixel form.
template <int32_t Lanes>
[[gnu::always_inline]] inline void FilterRow(const TPixel* rows, size_t pitch, const int32_t* weights,
                                             int32_t count, int32_t width, TPixel* out)
{
    int32_t x = 0;
    if constexpr (Lanes == 8) {
        // Eight pixels a step, widened and packed within each half of the register as the
        // four-pixel form does: the same arithmetic lane for lane, and the pixels stay in order.
        const auto half = static_cast<uint16_t>(Half);
        for (; x + 8 <= width; x += 8) {
            u16x16 low = {};
            u16x16 high = {};
            for (int32_t k = 0; k < count; ++k) {
                const auto v = LoadUnaligned<u8x32>(rows + static_cast<size_t>(k) * pitch + x);
                const auto w = static_cast<uint16_t>(weights[k]);
                low += WidenLow(v) * w;
                high += WidenHigh(v) * w;
            }
            StoreUnaligned(out + x, NarrowBytes((low + half) >> TResampleTaps::WeightShift,
                                                (high + half) >> TResampleTaps::WeightShift));
        }
    }
    if constexpr (Lanes >= 4) {
        const auto half = static_cast<uint16_t>(Half);
        for (; x + 4 <= width; x += 4) {
            u16x8 low = {};
            u16x8 high = {};
            for (int32_t k = 0; k < count; ++k) {
                const auto v = LoadUnaligned<u8x16>(rows + static_cast<size_t>(k) * pitch + x);
                const auto w = static_cast<uint16_t>(weights[k]);
                low += WidenLow(v) * w;
                high += WidenHigh(v) * w;
            }
            StoreUnaligned(out + x, NarrowBytes((low + half) >> TResampleTaps::WeightShift,
                                                (high + half) >> TResampleTaps::WeightShift));
        }
    }
    for (; x < width; ++x)
        out[x] = FilterColumn(rows + x, pitch, weights, count);
}

// One row through the horizontal taps, two destination pixels to a vector: each takes every
// pair of its taps (those past Count weigh 0), so Pairs, when not 0, fixes the loop's count.
template <int32_t Pairs>
[[gnu::always_inline]] inline void FilterRowAcross(const TPixel* row, const TResampleTaps& taps, TPixel* out)
{
    const size_t pairs = static_cast<size_t>(Pairs > 0 ? Pairs : taps.PairStride);
    const uint16_t* weights = taps.PairWeights.data();
    const auto half = static_cast<uint16_t>(Half);
    size_t d = 0;
    for (const size_t end = static_cast<size_t>(taps.Dest) & ~size_t{1}; d < end; d += 2) {
        const TPixel* first = row + taps.First[d];
        const TPixel* second = row + taps.First[d + 1];
        const uint16_t* w = weights + d * pairs * 8;
        u16x8 a = {};
        u16x8 b = {};
        for (size_t k = 0; k < pairs; ++k) {
            uint64_t pa;
            uint64_t pb;
            std::memcpy(&pa, first + 2 * k, sizeof pa);
            std::memcpy(&pb, second + 2 * k, sizeof pb);
            a += WidenBytes(pa) * LoadUnaligned<u16x8>(w + 8 * k);
            b += WidenBytes(pb) * LoadUnaligned<u16x8>(w + 8 * (pairs + k));
        }
        // Each pixel's two halves added: the first pixel in the low lanes, the second above.
        u16x8 sum = __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11) +
                    __builtin_shufflevector(a, b, 4, 5, 6, 7, 12, 13, 14, 15);
        sum = (sum + half) >> TResampleTaps::WeightShift;
        const uint64_t two = NarrowSaturated(sum);
        std::memcpy(out + d, &two, sizeof two);
    }
    if (d < static_cast<size_t>(taps.Dest))
        out[d] = FilterPixel<true>(row, taps, d);
}

// One row through the horizontal taps.
template <int32_t Lanes>
[[gnu::always_inline]] inline void FilterAcross(const TPixel* row, const TResampleTaps& h, TPixel* out)
{
    if constexpr (Lanes > 1) {
        // The usual fits take one to three pairs of taps: a fixed count the loop unrolls.
        switch (h.PairStride) {
        case 1:
            FilterRowAcross<1>(row, h, out);
            break;
        case 2:
            FilterRowAcross<2>(row, h, out);
            break;
        case 3:
            FilterRowAcross<3>(row, h, out);
            break;
        default:
            FilterRowAcross<0>(row, h, out);
            break;
        }
    } else {
        for (int32_t x = 0; x < h.Dest; ++x)
            out[x] = FilterPixel<false>(row, h, static_cast<size_t>(x));
    }
}

// The pass that makes fewer rows goes first: shrinking (or keeping) the height, the vertical
// pass runs in full vectors over the source's width and the horizontal one over the
// destination's rows only; growing it, the horizontal pass runs over the source's rows only
// and the vertical one in full vectors over the destination's width. Either way the costlier
// horizontal pass touches the fewest rows.
template <int32_t Lanes>
[[gnu::always_inline]] inline void ResampleLanes(TResampleState& state, const TSystemSurface& source,
                                                 TSystemSurface& dest, int32_t dx, int32_t dy)
{
    const TResampleTaps& h = state.Horizontal;
    const TResampleTaps& v = state.Vertical;
    if (v.Dest > v.Source) {
        const size_t pitch = static_cast<size_t>(h.Dest);
        // The pairs read past a row's end (at weight 0): the last row is read from a copy with
        // room to spare, not past the source's pixels.
        TPixel* last = state.Rows.data() + static_cast<size_t>(v.Source) * pitch;
        std::memcpy(last, source.ScanLine(v.Source - 1), sizeof(TPixel) * static_cast<size_t>(source.Width));
        for (int32_t y = 0; y < v.Source; ++y)
            FilterAcross<Lanes>(y + 1 < v.Source ? source.ScanLine(y) : last, h,
                                state.Rows.data() + static_cast<size_t>(y) * pitch);
        for (int32_t y = 0; y < v.Dest; ++y) {
            const size_t i = static_cast<size_t>(y);
            FilterRow<Lanes>(state.Rows.data() + static_cast<size_t>(v.First[i]) * pitch, pitch,
                             v.Weights.data() + i * static_cast<size_t>(v.Stride), v.Count[i], h.Dest,
                             dest.ScanLine(dy + y) + dx);
        }
        return;
    }
    const size_t pitch = static_cast<size_t>(source.Width);
    for (int32_t y = 0; y < v.Dest; ++y) {
        const size_t i = static_cast<size_t>(y);
        TPixel* row = state.Rows.data() + i * pitch;
        FilterRow<Lanes>(source.ScanLine(v.First[i]), pitch,
                         v.Weights.data() + i * static_cast<size_t>(v.Stride), v.Count[i], source.Width, row);
        FilterAcross<Lanes>(row, h, dest.ScanLine(dy + y) + dx);
    }
}

}  // namespace

template <bool Simd>
void ResampleRect(TResampleState& state, const TSystemSurface& source, TSystemSurface& dest, int32_t dx,
                  int32_t dy)
{
    ResampleLanes<Simd ? 4 : 1>(state, source, dest, dx, dy);
}

[[TARVO_AVX2]] void ResampleRectWide(TResampleState& state, const TSystemSurface& source,
                                     TSystemSurface& dest, int32_t dx, int32_t dy)
{
    ResampleLanes<8>(state, source, dest, dx, dy);
}

bool ResampleHasWide() { return CpuFeatures().AVX2; }

template void ResampleRect<false>(TResampleState&, const TSystemSurface&, TSystemSurface&, int32_t, int32_t);
template void ResampleRect<true>(TResampleState&, const TSystemSurface&, TSystemSurface&, int32_t, int32_t);

void TResampler::Resample(const TSystemSurface& source, TSystemSurface& dest, int32_t dx, int32_t dy,
                          int32_t dw, int32_t dh)
{
    State.Prepare(source.Width, source.Height, dw, dh);
#if defined(TARVO_X86)
    if (ResampleHasWide())
        ResampleRectWide(State, source, dest, dx, dy);
    else
        ResampleRect<true>(State, source, dest, dx, dy);
#else
    ResampleRect<false>(State, source, dest, dx, dy);
#endif
}
