#include "app/ShowSettings.h"
#include "common/TableRecords.h"
#include "content/TalvexDb.h"
#include "packer/ArchivePacker.h"
#include "platform/ConsoleCells.h"
#include "surfaces/AsciiDraw.h"
#include "surfaces/AsciiDrawLanes.h"
#include "surfaces/SurfaceBilinear.h"
#include "surfaces/SystemSurfaces.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A frame-like picture: random pixels, so neither the table reads nor the blends are helped by
// repetition.
void FillRandom(TSystemSurface& s, uint32_t seed)
{
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < s.Height; ++y)
        for (int32_t x = 0; x < s.Width; ++x)
            s.ScanLine(y)[x] = static_cast<TPixel>(rng()) | 0xFF000000u;
}

void FillTable()
{
    std::mt19937 rng(3);
    AsciiTable.Assign(RandomTableRecord(rng).data());
}

template <bool Simd>
void BM_StretchBilinear(benchmark::State& state)
{
    TSystemSurface source, dest;
    source.SetSize(RenderWidth, RenderHeight);
    FillRandom(source, 1);
    dest.SetSize(82, 52);
    for (auto _ : state) {
        StretchBilinearWith<Simd>(dest, source, 1, 1, ConsoleWidth, ConsoleHeight, 0, 0, RenderWidth,
                                  RenderHeight);
        benchmark::DoNotOptimize(dest.Bits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 80 * 50);
}
BENCHMARK(BM_StretchBilinear<false>)->Name("StretchBilinear160x100To80x50/Scalar");
BENCHMARK(BM_StretchBilinear<true>)->Name("StretchBilinear160x100To80x50/Sse2");

void BM_ConvertPlain(benchmark::State& state)
{
    FillTable();
    TAsciiDevice device;
    FillRandom(*device.Surface, 2);
    std::array<TCharCell, ConsoleCellCount> cells{};
    for (auto _ : state) {
        device.ConvertPlain(cells);
        benchmark::DoNotOptimize(cells.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ConsoleCellCount);
}
BENCHMARK(BM_ConvertPlain);

template <bool Simd>
void BM_ConvertDithered(benchmark::State& state)
{
    FillTable();
    TAsciiDevice device;
    TSystemSurface frame;
    frame.SetSize(TAsciiDevice::SurfaceWidth, TAsciiDevice::SurfaceHeight);
    FillRandom(frame, 2);
    std::array<TCharCell, ConsoleCellCount> cells{};
    for (auto _ : state) {
        // The diffusion changes its source, so each frame starts from the same picture, as the
        // controller's scaled copy does every frame.
        device.Surface->CopyFrom(frame);
        ConvertDitheredWith<Simd>(device, cells);
        benchmark::DoNotOptimize(cells.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ConsoleCellCount);
}
BENCHMARK(BM_ConvertDithered<false>)->Name("ConvertDithered/Scalar");
BENCHMARK(BM_ConvertDithered<true>)->Name("ConvertDithered/Sse2");

void BM_ApplyFilter(benchmark::State& state)
{
    TAsciiDevice device;
    FillRandom(*device.Surface, 4);
    device.FilterMode = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        device.ApplyFilter();
        benchmark::DoNotOptimize(device.FilterSurface->Bits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ConsoleCellCount);
}
BENCHMARK(BM_ApplyFilter)->Arg(1)->Arg(3);

// Start-up: the table record read from an archive file (open, inflate, digest) into the table.
// The table is a regular one (two characters in turn, the attribute changing every 8192
// indices, each cell in a colour of its own), so it deflates about as well as a real one does.
void BM_LoadAsciiTableFromArchive(benchmark::State& state)
{
    std::vector<uint8_t> table(static_cast<size_t>(AsciiTableBytes));
    for (int32_t i = 0; i < AsciiTableEntries; ++i) {
        uint8_t* e = &table[static_cast<size_t>(i) * sizeof(TAsciiEntry)];
        e[0] = static_cast<uint8_t>(i & 1 ? 177 : 219);
        e[1] = static_cast<uint8_t>(i >> 13);
        e[2] = e[1];
        e[3] = static_cast<uint8_t>(e[0] ^ e[1]);
        e[4] = e[0];
    }
    TPackEntry entry;
    entry.Key = "asciilookup.data";
    entry.Data = std::move(table);
    const std::string path = "/tmp/bench-surfaces-" + std::to_string(::getpid()) + ".txdb";
    WriteArchiveFile(path, {entry});
    for (auto _ : state) {
        TTXDb archive;
        archive.SetFileName(path);
        archive.OpenMode = omOpenExisting;
        TMemoryStream stream;
        if (!archive.EnsureOpen() || !archive.ReadStream("asciilookup.data", stream, AsciiTableBytes) ||
            !stream.Seek(0) || !ReadAsciiTable(stream)) {
            state.SkipWithError("table did not load");
            break;
        }
        benchmark::DoNotOptimize(&AsciiTable);
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * AsciiTableBytes);
}
BENCHMARK(BM_LoadAsciiTableFromArchive)->Unit(benchmark::kMillisecond);

}  // namespace
