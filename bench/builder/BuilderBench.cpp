// The content builder's cost: the lookup table on 1, 2 and all processors, every record, and
// packing them into the archive (deflate at level 9 and digests).
#include <benchmark/benchmark.h>

#include "builder/ArchiveContent.h"
#include "builder/AsciiTableBuilder.h"
#include "packer/ArchivePacker.h"

static void BM_BuildAsciiTable(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildAsciiTable(static_cast<unsigned>(state.range(0))).data());
}
// The argument goes straight to the builder as its thread count, with 0 standing for all
// processors. Real time is measured because the default CPU time covers only the calling thread
// and would miss work done on others.
BENCHMARK(BM_BuildAsciiTable)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_BuildContentRecords(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildContentRecords(static_cast<unsigned>(state.range(0))).size());
}
BENCHMARK(BM_BuildContentRecords)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_PackArchive(benchmark::State& state)
{
    std::vector<TPackEntry> entries;
    // Records are built once, before the timed loop, so their cost stays out of the packing time.
    // Each record's data is moved, not copied, into entries, which every iteration then packs
    // again.
    for (TContentRecord& r : BuildContentRecords()) {
        TPackEntry e;
        e.Key = r.Key;
        e.Data = std::move(r.Data);
        entries.push_back(std::move(e));
    }
    size_t bytes = 0;
    for (auto _ : state)
        bytes = PackArchive(entries).Bytes.size();
    state.counters["archive_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PackArchive)->Unit(benchmark::kMillisecond)->UseRealTime();
