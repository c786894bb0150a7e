#include "surfaces/Resampler.h"

#include <algorithm>

#include "math/SimdTypes.h"
#include "surfaces/ResamplerInternal.h"

namespace {

// The horizontal pass keeps 8 bits below the channel's value; the vertical pass drops them and
// both weight shifts, rounding to the nearest.
constexpr int32_t RowShift = TResampleTaps::WeightShift - 8;
constexpr int32_t FinalShift = TResampleTaps::WeightShift + 8;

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
}

void TResampleState::Prepare(int32_t sourceWidth, int32_t sourceHeight, int32_t destWidth, int32_t destHeight)
{
    Horizontal.Make(sourceWidth, destWidth);
    Vertical.Make(sourceHeight, destHeight);
    Rows.resize(static_cast<size_t>(sourceHeight) * static_cast<size_t>(destWidth) * 4);
}

namespace {

// One destination pixel's four channels from its source taps, in the row scratch's precision.
template <bool Simd>
inline void FilterPixel(const TPixel* row, const int32_t* weights, int32_t count, int32_t* out)
{
    if constexpr (Simd) {
        i32x4 sum = {};
        for (int32_t k = 0; k < count; ++k)
            sum += WidenBytes(row[k]) * weights[k];
        sum = (sum + (1 << (RowShift - 1))) >> RowShift;
        StoreUnaligned(out, sum);
    } else {
        for (int32_t c = 0; c < 4; ++c) {
            int32_t sum = 0;
            for (int32_t k = 0; k < count; ++k)
                sum += static_cast<int32_t>(row[k] >> (8 * c) & 0xFF) * weights[k];
            out[c] = (sum + (1 << (RowShift - 1))) >> RowShift;
        }
    }
}

// One destination row from the scratch rows its vertical taps name.
template <bool Simd>
inline void FilterColumn(const int32_t* rows, size_t rowInts, const int32_t* weights, int32_t count,
                         int32_t width, TPixel* out)
{
    for (int32_t x = 0; x < width; ++x) {
        const int32_t* column = rows + static_cast<size_t>(x) * 4;
        if constexpr (Simd) {
            i32x4 sum = {};
            for (int32_t k = 0; k < count; ++k)
                sum += LoadUnaligned<i32x4>(column + static_cast<size_t>(k) * rowInts) * weights[k];
            out[x] = NarrowBytes((sum + (1 << (FinalShift - 1))) >> FinalShift);
        } else {
            TPixel pixel = 0;
            for (int32_t c = 0; c < 4; ++c) {
                int32_t sum = 0;
                for (int32_t k = 0; k < count; ++k)
                    sum += column[static_cast<size_t>(k) * rowInts + static_cast<size_t>(c)] * weights[k];
                pixel |= static_cast<TPixel>((sum + (1 << (FinalShift - 1))) >> FinalShift) << (8 * c);
            }
            out[x] = pixel;
        }
    }
}

}  // namespace

template <bool Simd>
void ResampleRect(TResampleState& state, const TSystemSurface& source, TSystemSurface& dest, int32_t dx,
                  int32_t dy)
{
    const TResampleTaps& h = state.Horizontal;
    const TResampleTaps& v = state.Vertical;
    const size_t rowInts = static_cast<size_t>(h.Dest) * 4;
    for (int32_t y = 0; y < source.Height; ++y) {
        const TPixel* row = source.ScanLine(y);
        int32_t* out = state.Rows.data() + static_cast<size_t>(y) * rowInts;
        for (int32_t x = 0; x < h.Dest; ++x) {
            const size_t i = static_cast<size_t>(x);
            FilterPixel<Simd>(row + h.First[i], h.Weights.data() + i * static_cast<size_t>(h.Stride),
                              h.Count[i], out + i * 4);
        }
    }
    for (int32_t y = 0; y < v.Dest; ++y) {
        const size_t i = static_cast<size_t>(y);
        FilterColumn<Simd>(state.Rows.data() + static_cast<size_t>(v.First[i]) * rowInts, rowInts,
                           v.Weights.data() + i * static_cast<size_t>(v.Stride), v.Count[i], h.Dest,
                           dest.ScanLine(dy + y) + dx);
    }
}

template void ResampleRect<false>(TResampleState&, const TSystemSurface&, TSystemSurface&, int32_t, int32_t);
template void ResampleRect<true>(TResampleState&, const TSystemSurface&, TSystemSurface&, int32_t, int32_t);

void TResampler::Resample(const TSystemSurface& source, TSystemSurface& dest, int32_t dx, int32_t dy,
                          int32_t dw, int32_t dh)
{
    State.Prepare(source.Width, source.Height, dw, dh);
#if defined(__SSE2__)
    ResampleRect<true>(State, source, dest, dx, dy);
#else
    ResampleRect<false>(State, source, dest, dx, dy);
#endif
}
