// The looks side by side: what turning the 160 x 100 frame into the cells of a grid costs per
// frame in each (the resampling included), the block looks' kernel in its two forms, and how
// far what each look shows at 80 x 25 lies from the picture (mean colour difference in Oklab,
// times 100, over a frame a second of the whole show, in the colour depths; the show's own
// bytes read back through libvterm).
// Run from the folder that holds the archive `tarvo`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "ShowPictures.h"
#include "app/ShowSettings.h"
#include "audio/Dynamic_Bass.h"
#include "common/CellModel.h"
#include "common/OfflineShow.h"
#include "common/TerminalPictures.h"
#include "common/VtermScreen.h"
#include "content/TalvexDb.h"
#include "globals/Globals.h"
#include "platform/ColourPalettes.h"
#include "platform/ConsoleCells.h"
#include "platform/TerminalDevices.h"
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

// The resampling alone, into the octants' sub-pixels: the rest of a block look's conversion.
void ResampleOctants(benchmark::State& state)
{
    const TSystemSurface picture = PlasmaPicture();
    TSystemSurface subPixels;
    subPixels.SetSize(BlockColumns * static_cast<int32_t>(state.range(0)),
                      BlockRows(TBlockLook::Octants) * static_cast<int32_t>(state.range(1)));
    TResampler resampler;
    for (auto _ : state) {
        resampler.Resample(picture, subPixels, 0, 0, subPixels.Width, subPixels.Height);
        benchmark::DoNotOptimize(subPixels.Bits());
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

// What a terminal cell shows at (u, v) inside it (each from 0 to 1): a block character its
// pattern, a table character the colour the table gives it in the cell's two colours.
TPixel ShownInCell(const TScreenCell& cell, double u, double v)
{
    for (const TBlockLook look : {TBlockLook::Octants, TBlockLook::Sextants}) {
        const int32_t pattern = PatternOf(look, cell.Code);
        if (pattern < 0)
            continue;
        const auto row = static_cast<int32_t>(v * BlockRows(look));
        const auto column = static_cast<int32_t>(u * BlockColumns);
        return (pattern >> (BlockColumns * row + column) & 1) != 0 ? cell.Fg : cell.Bg;
    }
    const int32_t ch = Cp437FromUnicode(cell.Code);
    if (ch < 0)
        return cell.Bg;
    // The table's colour for the cell's attribute; in 256 colours the nearest attribute's,
    // but the shades (most of the picture) mixed from the colours actually shown.
    const auto exact = [](uint32_t rgb) {
        return std::find(std::begin(ConsolePalette), std::end(ConsolePalette), rgb) !=
               std::end(ConsolePalette);
    };
    const int32_t quarters = ShadeQuarters(static_cast<uint8_t>(ch));
    if (quarters >= 0 && !(exact(cell.Fg) && exact(cell.Bg)))
        return MixShadeRgb(cell.Fg, cell.Bg, quarters);
    const uint32_t fg = NearestOf(cell.Fg, ConsolePalette, 16), bg = NearestOf(cell.Bg, ConsolePalette, 16);
    return AsciiTable.Colour(static_cast<uint16_t>(static_cast<uint32_t>(ch) | (bg << 4 | fg) << 8)) &
           0xFFFFFF;
}

// Where in the music (orders) the show's last part ends.
constexpr float ShowEndPosition = 8.95f;

// The whole show on an 80 x 25 terminal in the look and depth, its bytes read back through
// libvterm, against the 160 x 100 picture: the cells laid over the whole picture.
void PictureError(benchmark::State& state, TLook look, TColourDepth depth)
{
    constexpr int32_t columns = 80, rows = 25;
    double error = 0;
    int64_t pixels = 0;
    for (auto _ : state) {
        int64_t frame = 0;
        TOfflineShow show;
        show.KeepMusic = false;
        show.Columns = columns;
        show.Rows = rows;
        show.Options.GridColumns = columns;
        show.Options.GridRows = rows;
        show.Options.Look = look;
        show.Options.Shades = TShadeModel::Pattern;
        show.Options.Colours = TColourSupport{depth, false};
        TVtermScreen screen(columns, rows);
        show.AtFrame = [&](TMemoryTerminal& terminal) {
            screen.Write(terminal.Output);
            // The music goes on past the show's last part; the frames end with it.
            if (frame > 60 && MusicPosition.load() >= ShowEndPosition)
                return false;
            // The screen holds the frame before this call's: the picture is still that one's.
            if (frame++ % 60 != 2)
                return true;
            const TSystemSurface& picture = *RenderSurface;
            for (int32_t y = 0; y < RenderHeight; ++y)
                for (int32_t x = 0; x < RenderWidth; ++x) {
                    const double cx = (x + 0.5) * columns / RenderWidth, cy = (y + 0.5) * rows / RenderHeight;
                    const TScreenCell cell = screen.Cell(static_cast<int32_t>(cx), static_cast<int32_t>(cy));
                    error += DeltaE(picture.GetPixel(x, y),
                                    ShownInCell(cell, cx - std::floor(cx), cy - std::floor(cy)));
                }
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
BENCHMARK(ResampleOctants)->Apply(Sizes);
BENCHMARK(BlitOctants<0>)->Name("BlitOctants/Plain")->Apply(Sizes);
BENCHMARK(BlitOctants<1>)->Name("BlitOctants/Lanes")->Apply(Sizes);
BENCHMARK(BlitOctants<2>)->Name("BlitOctants/Wide")->Apply(Sizes);
#define PICTURE_ERROR(look, depth, name)                                                                     \
    BENCHMARK_CAPTURE(PictureError, name, TLook::look, TColourDepth::depth)                                  \
        ->Iterations(1)                                                                                      \
        ->Unit(benchmark::kMillisecond)
PICTURE_ERROR(Table, Direct, table_24bit);
PICTURE_ERROR(Blocks, Direct, blocks_24bit);
PICTURE_ERROR(Quadrants, Direct, quadrants_24bit);
PICTURE_ERROR(Sextants, Direct, sextants_24bit);
PICTURE_ERROR(Octants, Direct, octants_24bit);
PICTURE_ERROR(Table, Colours256, table_256);
PICTURE_ERROR(Octants, Colours256, octants_256);
PICTURE_ERROR(Table, Colours16, table_16);
PICTURE_ERROR(Blocks, Colours16, blocks_16);
PICTURE_ERROR(Octants, Colours16, octants_16);

}  // namespace

BENCHMARK_MAIN();
