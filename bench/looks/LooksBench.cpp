// The looks side by side: what turning the 160 x 100 frame into the cells of a grid costs per
// frame in each (the resampling included), the block looks' kernel in its two forms, and how
// far what each look shows at 80 x 25 lies from the picture (mean colour difference in Oklab,
// times 100, over a frame a second of the whole show; computed from the looks' cells, not
// from an encoder's bytes).
// Run from the folder that holds the archive `tarvo`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "app/ShowSettings.h"
#include "audio/Dynamic_Bass.h"
#include "common/OfflineShow.h"
#include "content/TalvexDb.h"
#include "globals/Globals.h"
#include "surfaces/AsciiDraw.h"
#include "surfaces/CellBlitterLanes.h"
#include "surfaces/CellBlitters.h"
#include "surfaces/Resampler.h"

namespace {

enum class TLookKind { Table, Blocks, Quadrants, Sextants, Octants };

constexpr TBlockLook BlockLookOf(TLookKind look)
{
    return look == TLookKind::Quadrants  ? TBlockLook::Quadrants
           : look == TLookKind::Sextants ? TBlockLook::Sextants
                                         : TBlockLook::Octants;
}

// Smooth colours, as a rendered frame has them.
TSystemSurface PlasmaPicture()
{
    TSystemSurface picture;
    picture.SetSize(RenderWidth, RenderHeight);
    for (int32_t y = 0; y < RenderHeight; ++y)
        for (int32_t x = 0; x < RenderWidth; ++x) {
            const auto channel = [&](double phase) {
                return static_cast<TPixel>(127.5 + 127.5 * std::sin(x * 0.05 + y * 0.08 + phase));
            };
            picture.ScanLine(y)[x] = 0xFF000000u | channel(0) << 16 | channel(2) << 8 | channel(4);
        }
    return picture;
}

bool LoadShowTable()
{
    TTXDb archive;
    archive.SetFileName("tarvo");
    archive.OpenMode = omOpenExisting;
    TMemoryStream table;
    return archive.ReadStream("asciilookup.data", table, AsciiTableBytes) && table.Seek(0) &&
           ReadAsciiTable(table);
}

// One look's conversion of a frame into a grid, with everything it needs made beforehand.
struct TConversion {
    TLookKind Look;
    int32_t Columns, Rows;
    TResampler Resampler;
    TAsciiDevice Device;
    TSystemSurface Pixels;  // the blocks look's pixels or a block look's sub-pixels
    std::vector<TCharCell> Cells;
    std::vector<TBlockCell> Blocks;

    TConversion(TLookKind look, int32_t columns, int32_t rows)
        : Look(look),
          Columns(columns),
          Rows(rows),
          Cells(static_cast<size_t>(columns * rows)),
          Blocks(static_cast<size_t>(columns * rows))
    {
        Device.SetSize(columns, rows);
        if (look == TLookKind::Blocks)
            Pixels.SetSize(columns, 2 * rows);
        else if (look != TLookKind::Table)
            Pixels.SetSize(BlockColumns * columns, BlockRows(BlockLookOf(look)) * rows);
    }

    void Convert(const TSystemSurface& picture)
    {
        if (Look == TLookKind::Table) {
            Resampler.Resample(picture, *Device.Surface, 1, 1, Columns, Rows);
            Device.Convert(Cells);
        } else {
            Resampler.Resample(picture, Pixels, 0, 0, Pixels.Width, Pixels.Height);
            if (Look != TLookKind::Blocks)
                BlitCells(BlockLookOf(Look), Pixels, Columns, Rows, Blocks);
        }
    }
};

void Convert(benchmark::State& state, TLookKind look)
{
    if (look == TLookKind::Table && !LoadShowTable()) {
        state.SkipWithError("no archive here to read the table from");
        return;
    }
    const TSystemSurface picture = PlasmaPicture();
    TConversion conversion(look, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    for (auto _ : state) {
        conversion.Convert(picture);
        benchmark::DoNotOptimize(conversion.Blocks.data());
        benchmark::DoNotOptimize(conversion.Cells.data());
        benchmark::ClobberMemory();
    }
}

// The kernel alone, on octants: its forms side by side (0 plain, 1 four lanes, 2 eight).
template <int Form>
void BlitOctants(benchmark::State& state)
{
    if (Form == 2 && !BlitCellsHaveWide()) {
        state.SkipWithError("no AVX2 here");
        return;
    }
    constexpr TBlockLook look = TBlockLook::Octants;
    const auto columns = static_cast<int32_t>(state.range(0));
    const auto rows = static_cast<int32_t>(state.range(1));
    TSystemSurface subPixels;
    subPixels.SetSize(BlockColumns * columns, BlockRows(look) * rows);
    TResampler().Resample(PlasmaPicture(), subPixels, 0, 0, subPixels.Width, subPixels.Height);
    std::vector<TBlockCell> cells(static_cast<size_t>(columns * rows));
    for (auto _ : state) {
        if constexpr (Form == 2)
            BlitCellsWide(look, subPixels, columns, rows, cells);
        else
            BlitCellsWith<Form == 1>(look, subPixels, columns, rows, cells);
        benchmark::DoNotOptimize(cells.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * columns * rows);
}

// ---- The picture error.

using TOklab = std::array<double, 3>;

TOklab Oklab(TPixel p)
{
    const auto linear = [](TPixel c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double r = linear(p >> 16 & 0xFF), g = linear(p >> 8 & 0xFF), b = linear(p & 0xFF);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

double DeltaE(TPixel a, TPixel b)
{
    const TOklab x = Oklab(a), y = Oklab(b);
    return 100.0 * std::sqrt((x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) +
                             (x[2] - y[2]) * (x[2] - y[2]));
}

// What the look shows at picture pixel (x, y), the cell grid laid over the whole picture.
TPixel Shown(const TConversion& c, int32_t x, int32_t y)
{
    const auto at = [&](int32_t width, int32_t height) {
        return std::pair{(2 * x + 1) * width / (2 * RenderWidth), (2 * y + 1) * height / (2 * RenderHeight)};
    };
    if (c.Look == TLookKind::Table) {
        const auto [cx, cy] = at(c.Columns, c.Rows);
        const TCharCell& cell = c.Cells[static_cast<size_t>(cy * c.Columns + cx)];
        return AsciiTable.Colour(static_cast<uint16_t>(cell.Char | cell.Attr << 8));
    }
    const auto [sx, sy] = at(c.Pixels.Width, c.Pixels.Height);
    return c.Pixels.GetPixel(sx, sy);
}

// Where in the music (orders) the show's last part ends.
constexpr float ShowEndPosition = 8.95f;

void PictureError(benchmark::State& state, TLookKind look)
{
    constexpr int32_t columns = 80, rows = 25;
    TConversion conversion(look, columns, rows);
    TSystemSurface drawn;
    double error = 0;
    int64_t pixels = 0;
    for (auto _ : state) {
        int64_t frame = 0;
        TOfflineShow show;
        show.KeepMusic = false;
        show.AtFrame = [&](TMemoryTerminal&) {
            // The music goes on past the show's last part; the frames end with it.
            if (frame > 60 && MusicPosition.load() >= ShowEndPosition)
                return false;
            if (frame++ % 60 != 1)
                return true;
            const TSystemSurface& picture = *RenderSurface;
            // A black pixel leaves its cell as it was; here the cells were last drawn a second
            // ago, so they start black as the show's first frame does.
            std::fill(conversion.Cells.begin(), conversion.Cells.end(), TCharCell{});
            conversion.Convert(picture);
            if (look != TLookKind::Table && look != TLookKind::Blocks) {
                DrawBlockCells(BlockLookOf(look), conversion.Blocks, columns, rows, drawn);
                conversion.Pixels.CopyFrom(drawn);
            }
            for (int32_t y = 0; y < RenderHeight; ++y)
                for (int32_t x = 0; x < RenderWidth; ++x)
                    error += DeltaE(picture.GetPixel(x, y), Shown(conversion, x, y));
            pixels += RenderWidth * RenderHeight;
            return true;
        };
        if (!RunShowOffline(show)) {
            state.SkipWithError("the show did not run: no archive here");
            return;
        }
    }
    state.counters["mean dE"] = error / static_cast<double>(pixels);
    state.counters["frames"] = static_cast<double>(pixels / (RenderWidth * RenderHeight));
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Args({80, 25})->Args({192, 60})->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(Convert, table, TLookKind::Table)->Apply(Sizes);
BENCHMARK_CAPTURE(Convert, blocks, TLookKind::Blocks)->Apply(Sizes);
BENCHMARK_CAPTURE(Convert, quadrants, TLookKind::Quadrants)->Apply(Sizes);
BENCHMARK_CAPTURE(Convert, sextants, TLookKind::Sextants)->Apply(Sizes);
BENCHMARK_CAPTURE(Convert, octants, TLookKind::Octants)->Apply(Sizes);
BENCHMARK(BlitOctants<0>)->Name("BlitOctants/Plain")->Apply(Sizes);
BENCHMARK(BlitOctants<1>)->Name("BlitOctants/Lanes")->Apply(Sizes);
BENCHMARK(BlitOctants<2>)->Name("BlitOctants/Wide")->Apply(Sizes);
BENCHMARK_CAPTURE(PictureError, table, TLookKind::Table)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PictureError, blocks, TLookKind::Blocks)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PictureError, quadrants, TLookKind::Quadrants)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PictureError, sextants, TLookKind::Sextants)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PictureError, octants, TLookKind::Octants)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
