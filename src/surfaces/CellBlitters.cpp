// The eight-lane values pass only between functions that are all inlined into the one AVX2
// function that uses them, so the compilers' note on their changed calling convention does
// not apply.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include "surfaces/CellBlitters.h"

#include <cmath>

#include "math/CpuFeatures.h"
#include "math/SimdTypes.h"
#include "surfaces/CellBlitterLanes.h"

namespace {

// One value per cell: plain floats for one cell, four lanes for four neighbouring cells, eight
// for eight where the processor has AVX2. The kernel below is written once over all three; its
// operators and selects mean the same in each, and every helper is inlined, so that the eight-
// lane form is compiled for AVX2 throughout.
template <int32_t N>
struct TLanes {
    using F = float;
    using U = uint32_t;
    static constexpr int32_t Cells = 1;

    [[gnu::always_inline]] static void LoadRow(const TPixel* row, U& left, U& right)
    {
        left = row[0];
        right = row[1];
    }
    [[gnu::always_inline]] static F ToFloat(U v) { return static_cast<float>(v); }
    [[gnu::always_inline]] static U ToInt(F v) { return static_cast<uint32_t>(v); }
    [[gnu::always_inline]] static F Root(F v) { return std::sqrt(v); }
    [[gnu::always_inline]] static uint32_t Lane(U v, int32_t) { return v; }
};

template <>
struct TLanes<4> {
    using F = f32x4;
    using U = u32x4;
    static constexpr int32_t Cells = 4;

    // Eight sub-pixels in a row, the left ones of four cells at the even places.
    [[gnu::always_inline]] static void LoadRow(const TPixel* row, U& left, U& right)
    {
        const u32x4 a = LoadUnaligned<u32x4>(row);
        const u32x4 b = LoadUnaligned<u32x4>(row + 4);
        left = __builtin_shufflevector(a, b, 0, 2, 4, 6);
        right = __builtin_shufflevector(a, b, 1, 3, 5, 7);
    }
    [[gnu::always_inline]] static F ToFloat(U v)
    {
        return __builtin_convertvector(std::bit_cast<i32x4>(v), f32x4);
    }
    [[gnu::always_inline]] static U ToInt(F v)
    {
        return std::bit_cast<u32x4>(__builtin_convertvector(v, i32x4));
    }
    [[gnu::always_inline]] static F Root(F v) { return Sqrt(v); }
    [[gnu::always_inline]] static uint32_t Lane(U v, int32_t i) { return v[i]; }
};

template <>
struct TLanes<8> {
    using F = f32x8;
    using U = u32x8;
    static constexpr int32_t Cells = 8;

    [[gnu::always_inline]] static void LoadRow(const TPixel* row, U& left, U& right)
    {
        const u32x8 a = LoadUnaligned<u32x8>(row);
        const u32x8 b = LoadUnaligned<u32x8>(row + 8);
        left = __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
        right = __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15);
    }
    [[gnu::always_inline]] static F ToFloat(U v)
    {
        return __builtin_convertvector(std::bit_cast<i32x8>(v), f32x8);
    }
    [[gnu::always_inline]] static U ToInt(F v)
    {
        return std::bit_cast<u32x8>(__builtin_convertvector(v, i32x8));
    }
    [[gnu::always_inline]] static F Root(F v) { return SqrtEight(v); }
    [[gnu::always_inline]] static uint32_t Lane(U v, int32_t i) { return v[i]; }
};

// Shares of luminance (Rec. 709) in linear light.
constexpr float WeightRed = 0.2126f;
constexpr float WeightGreen = 0.7152f;
constexpr float WeightBlue = 0.0722f;

template <typename F>
struct TColour {
    F R, G, B;
};

// The sub-pixels of Cells cells in linear light, channel by channel.
template <int32_t N, int32_t Count>
struct TBlock {
    using L = TLanes<N>;
    using F = typename L::F;

    static constexpr size_t Size = static_cast<size_t>(Count);
    F R[Size], G[Size], B[Size];
    TColour<F> Sum;

    // Linear light in units of 1 / 255^2, so that no scaling is needed either way.
    [[gnu::always_inline]] void Set(int32_t k, typename L::U pixel)
    {
        const F r = L::ToFloat(pixel >> 16 & 0xFF);
        const F g = L::ToFloat(pixel >> 8 & 0xFF);
        const F b = L::ToFloat(pixel & 0xFF);
        R[k] = r * r;
        G[k] = g * g;
        B[k] = b * b;
    }
};

// One split: the sub-pixels whose projection on dir lies above threshold form the foreground.
template <typename F>
struct TSplit {
    F Pattern;  // the pattern's bits, as a float so that it stays in the lanes
    TColour<F> Fore, Back;
    F ForeCount;
};

template <int32_t N, int32_t Count>
[[gnu::always_inline]] inline TSplit<typename TLanes<N>::F> Split(const TBlock<N, Count>& block,
                                                                  const TColour<typename TLanes<N>::F>& dir,
                                                                  typename TLanes<N>::F threshold)
{
    using F = typename TLanes<N>::F;
    const F zero{};
    const F one = zero + 1;
    TSplit<F> split{zero, {zero, zero, zero}, {zero, zero, zero}, zero};
    for (int32_t k = 0; k < Count; ++k) {
        const F along = dir.R * block.R[k] + dir.G * block.G[k] + dir.B * block.B[k];
        const auto fore = along > threshold;
        split.Pattern += fore ? zero + static_cast<float>(1 << k) : zero;
        split.ForeCount += fore ? one : zero;
        split.Fore.R += fore ? block.R[k] : zero;
        split.Fore.G += fore ? block.G[k] : zero;
        split.Fore.B += fore ? block.B[k] : zero;
    }
    const F backCount = static_cast<float>(Count) - split.ForeCount;
    const F foreScale = one / (split.ForeCount < one ? one : split.ForeCount);
    const F backScale = one / (backCount < one ? one : backCount);
    split.Back = {(block.Sum.R - split.Fore.R) * backScale, (block.Sum.G - split.Fore.G) * backScale,
                  (block.Sum.B - split.Fore.B) * backScale};
    split.Fore = {split.Fore.R * foreScale, split.Fore.G * foreScale, split.Fore.B * foreScale};
    return split;
}

template <typename F, typename L>
[[gnu::always_inline]] inline typename L::U Encode(const TColour<F>& c)
{
    return L::ToInt(L::Root(c.R) + 0.5f) << 16 | L::ToInt(L::Root(c.G) + 0.5f) << 8 |
           L::ToInt(L::Root(c.B) + 0.5f);
}

template <typename F>
[[gnu::always_inline]] inline F Spread(F lo, F hi, float weight)
{
    return (hi - lo) * (hi - lo) * weight;
}

// Cells cells from the sub-pixels at rows[r][0 ...]: first split across the channel in which
// they spread most (by weight), at the middle of its range; then once more across the line
// between the two groups' means, at its middle, each sub-pixel going to the nearer mean. That
// second pass is a step of 2-means, which never empties a group.
template <int32_t N, int32_t Rows>
[[gnu::always_inline]] inline void BlitGroup(const TPixel* const* rows, const TBlockGlyph* glyphs,
                                             TBlockCell* out)
{
    using L = TLanes<N>;
    using F = typename L::F;
    constexpr int32_t Count = BlockColumns * Rows;
    TBlock<N, Count> block;
    for (int32_t r = 0; r < Rows; ++r) {
        typename L::U left, right;
        L::LoadRow(rows[r], left, right);
        block.Set(2 * r, left);
        block.Set(2 * r + 1, right);
    }
    TColour<F> lo{block.R[0], block.G[0], block.B[0]};
    TColour<F> hi = lo;
    block.Sum = lo;
    for (int32_t k = 1; k < Count; ++k) {
        lo = {block.R[k] < lo.R ? block.R[k] : lo.R, block.G[k] < lo.G ? block.G[k] : lo.G,
              block.B[k] < lo.B ? block.B[k] : lo.B};
        hi = {block.R[k] > hi.R ? block.R[k] : hi.R, block.G[k] > hi.G ? block.G[k] : hi.G,
              block.B[k] > hi.B ? block.B[k] : hi.B};
        block.Sum = {block.Sum.R + block.R[k], block.Sum.G + block.G[k], block.Sum.B + block.B[k]};
    }

    const F zero{};
    const F one = zero + 1;
    const F spreadR = Spread(lo.R, hi.R, WeightRed);
    const F spreadG = Spread(lo.G, hi.G, WeightGreen);
    const F spreadB = Spread(lo.B, hi.B, WeightBlue);
    const auto greenWide = spreadG > spreadR;
    const F widest = greenWide ? spreadG : spreadR;
    const auto blueWide = spreadB > widest;
    const TColour<F> axis{blueWide    ? zero
                          : greenWide ? zero
                                      : one,
                          blueWide    ? zero
                          : greenWide ? one
                                      : zero,
                          blueWide ? one : zero};
    const F middle =
        axis.R * (lo.R + hi.R) * 0.5f + axis.G * (lo.G + hi.G) * 0.5f + axis.B * (lo.B + hi.B) * 0.5f;
    const TSplit<F> first = Split<N, Count>(block, axis, middle);

    // A flat block has no first split; its line then has no length, and nothing lies above.
    const F split = first.ForeCount > zero ? one : zero;
    const TColour<F> line{(first.Fore.R - first.Back.R) * WeightRed * split,
                          (first.Fore.G - first.Back.G) * WeightGreen * split,
                          (first.Fore.B - first.Back.B) * WeightBlue * split};
    const F centre = line.R * (first.Fore.R + first.Back.R) * 0.5f +
                     line.G * (first.Fore.G + first.Back.G) * 0.5f +
                     line.B * (first.Fore.B + first.Back.B) * 0.5f;
    const TSplit<F> second = Split<N, Count>(block, line, centre);

    const typename L::U patterns = L::ToInt(second.Pattern);
    const typename L::U fores = Encode<F, L>(second.Fore);
    const typename L::U backs = Encode<F, L>(second.Back);
    for (int32_t c = 0; c < L::Cells; ++c) {
        const uint32_t pattern = L::Lane(patterns, c), fore = L::Lane(fores, c), back = L::Lane(backs, c);
        if (pattern == 0 || fore == back) {
            out[c] = {U' ', back, back};
        } else {
            const TBlockGlyph glyph = glyphs[pattern];
            out[c] = glyph.Inverted ? TBlockCell{glyph.CodePoint, back, fore}
                                    : TBlockCell{glyph.CodePoint, fore, back};
        }
    }
}

template <int32_t N, int32_t Rows>
[[gnu::always_inline]] inline void BlitRows(const TSystemSurface& subPixels, int32_t columns, int32_t rows,
                                            const TBlockGlyph* glyphs, TBlockCell* cells)
{
    constexpr int32_t lanes = TLanes<N>::Cells;
    for (int32_t y = 0; y < rows; ++y) {
        const TPixel* line[static_cast<size_t>(Rows)];
        for (int32_t r = 0; r < Rows; ++r)
            line[r] = subPixels.ScanLine(y * Rows + r);
        TBlockCell* out = cells + static_cast<ptrdiff_t>(y) * columns;
        int32_t x = 0;
        for (; x + lanes <= columns; x += lanes) {
            BlitGroup<N, Rows>(line, glyphs, out + x);
            for (const TPixel*& p : line)
                p += BlockColumns * lanes;
        }
        // The columns left over take the one-cell form, which gives the same cells.
        for (; x < columns; ++x) {
            BlitGroup<1, Rows>(line, glyphs, out + x);
            for (const TPixel*& p : line)
                p += BlockColumns;
        }
    }
}

template <int32_t N>
[[gnu::always_inline]] inline void BlitLook(TBlockLook look, const TSystemSurface& subPixels, int32_t columns,
                                            int32_t rows, std::span<TBlockCell> cells)
{
    const TBlockGlyph* glyphs = GlyphTable(look);
    switch (look) {
    case TBlockLook::Quadrants:
        return BlitRows<N, 2>(subPixels, columns, rows, glyphs, cells.data());
    case TBlockLook::Sextants:
        return BlitRows<N, 3>(subPixels, columns, rows, glyphs, cells.data());
    case TBlockLook::Octants:
        return BlitRows<N, 4>(subPixels, columns, rows, glyphs, cells.data());
    }
}

}  // namespace

template <bool Simd>
void BlitCellsWith(TBlockLook look, const TSystemSurface& subPixels, int32_t columns, int32_t rows,
                   std::span<TBlockCell> cells)
{
    BlitLook<Simd ? 4 : 1>(look, subPixels, columns, rows, cells);
}

template void BlitCellsWith<false>(TBlockLook, const TSystemSurface&, int32_t, int32_t,
                                   std::span<TBlockCell>);
template void BlitCellsWith<true>(TBlockLook, const TSystemSurface&, int32_t, int32_t, std::span<TBlockCell>);

#if defined(TARVO_X86)
[[TARVO_AVX2]] void BlitCellsWide(TBlockLook look, const TSystemSurface& subPixels, int32_t columns,
                                  int32_t rows, std::span<TBlockCell> cells)
{
    BlitLook<8>(look, subPixels, columns, rows, cells);
}

bool BlitCellsHaveWide() { return CpuFeatures().AVX2; }
#else
void BlitCellsWide(TBlockLook look, const TSystemSurface& subPixels, int32_t columns, int32_t rows,
                   std::span<TBlockCell> cells)
{
    BlitCellsWith<true>(look, subPixels, columns, rows, cells);
}

bool BlitCellsHaveWide() { return false; }
#endif

void BlitCells(TBlockLook look, const TSystemSurface& subPixels, int32_t columns, int32_t rows,
               std::span<TBlockCell> cells)
{
    if (BlitCellsHaveWide())
        BlitCellsWide(look, subPixels, columns, rows, cells);
    else
        BlitCellsWith<true>(look, subPixels, columns, rows, cells);
}

void DrawBlockCells(TBlockLook look, std::span<const TBlockCell> cells, int32_t columns, int32_t rows,
                    TSystemSurface& subPixels)
{
    const int32_t height = BlockRows(look);
    subPixels.SetSize(BlockColumns * columns, height * rows);
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < columns; ++x) {
            const TBlockCell& cell = cells[static_cast<size_t>(y * columns + x)];
            const int32_t pattern = PatternOf(look, cell.Glyph);
            for (int32_t k = 0; k < BlockColumns * height; ++k) {
                const bool fore = pattern > 0 && (pattern >> k & 1) != 0;
                subPixels.ScanLine(y * height + k / BlockColumns)[x * BlockColumns + k % BlockColumns] =
                    0xFF000000u | (fore ? cell.Fore : cell.Back);
            }
        }
}
