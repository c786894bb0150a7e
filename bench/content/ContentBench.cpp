// Start-up cost of the largest record: the 10 MiB colour table read from an archive file
// (open, table, stored bytes, inflate, digest, copy into the stream), and its pieces; and the
// conversion table loaded from it, whole or as it inflates.
#include "content/TalvexDb.h"
#include "content/TalvexMD5.h"
#include "packer/ArchivePacker.h"
#include "streams/MemoryStreams.h"
#include "surfaces/AsciiDraw.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t TableSize = 10485760;  // 2^21 entries of 5 bytes

// Shaped like the colour table: neighbouring colours map to similar cells, so it packs the
// way the real one does. The noise variant is the worst case for inflate.
std::vector<uint8_t> Table(bool noise)
{
    std::vector<uint8_t> t(TableSize);
    if (noise) {
        std::mt19937 rng(1);
        for (auto& b : t)
            b = uint8_t(rng());
        return t;
    }
    for (size_t i = 0; i < TableSize / 5; ++i) {
        const unsigned r = (i >> 14) & 127, g = (i >> 7) & 127, b = i & 127;
        uint8_t* e = &t[i * 5];
        e[0] = uint8_t(0xB0 + ((r + g + b) / 96) % 3);
        e[1] = 0;
        e[2] = uint8_t((r >> 4) | ((g >> 4) << 4));
        e[3] = uint8_t(b >> 3);
        e[4] = uint8_t((r ^ g) >> 5);
    }
    return t;
}

// A table that loads: bands of shade characters over 64 attributes, each cell in one colour,
// so that neighbouring colours mostly share their cell as in a built table.
std::vector<uint8_t> ConversionTable()
{
    std::vector<uint8_t> t(TableSize);
    for (size_t i = 0; i < TableSize / 5; ++i) {
        const unsigned r = (i >> 14) & 127, g = (i >> 7) & 127, b = i & 127;
        const auto glyph = uint8_t(0xB0 + ((r + g + b) / 48) % 4);
        const auto attr = uint8_t((r >> 5) << 4 | (g >> 5) << 2 | (b >> 5));
        const uint8_t e[5] = {glyph, attr, uint8_t(glyph * 3 + attr), uint8_t(attr * 5),
                              uint8_t(glyph ^ attr)};
        std::copy(e, e + 5, &t[i * 5]);
    }
    return t;
}

struct TArchiveFile {
    explicit TArchiveFile(bool noise) : TArchiveFile(Table(noise), noise ? "-noise" : "") {}
    TArchiveFile(std::vector<uint8_t> table, const std::string& suffix)
        : Path("/tmp/tarvo-bench-" + std::to_string(::getpid()) + suffix)
    {
        TPackEntry e;
        e.Key = "asciilookup.data";
        e.Data = std::move(table);
        WriteArchiveFile(Path, {TPackEntry{"tahoma.xml", {'<', 'a', '/', '>'}, 0, 0.0, {}, {}}, e});
        Stored = PackArchive({e}).Bytes.size();
    }
    ~TArchiveFile() { std::remove(Path.c_str()); }
    std::string Path;
    size_t Stored = 0;
};

void BM_ReadStreamTable(benchmark::State& state)
{
    const TArchiveFile file(state.range(0) != 0);
    TTXDb db;
    db.SetFileName(file.Path);
    db.OpenMode = omOpenExisting;
    for (auto _ : state) {
        TMemoryStream stream;
        if (!db.ReadStream("asciilookup.data", stream, TXDbAnyRecordSize))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(stream.Memory());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TableSize));
    state.counters["stored_bytes"] = double(file.Stored);
}
BENCHMARK(BM_ReadStreamTable)->Arg(0)->Arg(1)->ArgName("noise")->Unit(benchmark::kMillisecond);

// The conversion table from its record: inflated whole and then read (arg 0), or built as the
// record inflates (arg 1), the way the show loads it.
void BM_LoadConversionTable(benchmark::State& state)
{
    const TArchiveFile file(ConversionTable(), "-conversion");
    TTXDb db;
    db.SetFileName(file.Path);
    db.OpenMode = omOpenExisting;
    const bool pieces = state.range(0) != 0;
    for (auto _ : state) {
        bool loaded = false;
        if (pieces) {
            TAsciiTableLoader loader;
            loaded = db.ReadRecordPieces("asciilookup.data", AsciiTableBytes,
                                         [&loader](std::span<const uint8_t> piece) { loader.Add(piece); }) &&
                     loader.CommitTo(AsciiTable);
        } else {
            TMemoryStream stream;
            loaded = db.ReadStream("asciilookup.data", stream, AsciiTableBytes) && stream.Seek(0) &&
                     ReadAsciiTable(stream);
        }
        if (!loaded)
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TableSize));
}
BENCHMARK(BM_LoadConversionTable)->Arg(0)->Arg(1)->ArgName("pieces")->Unit(benchmark::kMillisecond);

// Every read reopens the file and rereads the whole table: the cost of that for a show-sized
// archive of 40 small records, all read once.
void BM_ReadFortySmallRecords(benchmark::State& state)
{
    const std::string path = "/tmp/tarvo-bench-small-" + std::to_string(::getpid());
    std::vector<TPackEntry> entries;
    for (int i = 0; i < 40; ++i)
        entries.push_back(TPackEntry{
            "record" + std::to_string(i) + ".mesh", std::vector<uint8_t>(2000, uint8_t(i)), 0, 0.0, {}, {}});
    WriteArchiveFile(path, entries);
    TTXDb db;
    db.SetFileName(path);
    db.OpenMode = omOpenExisting;
    for (auto _ : state)
        for (const TPackEntry& e : entries) {
            TMemoryStream stream;
            if (!db.ReadStream(e.Key, stream, TXDbAnyRecordSize))
                state.SkipWithError("read failed");
        }
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadFortySmallRecords)->Unit(benchmark::kMicrosecond);

void BM_DecompressTable(benchmark::State& state)
{
    const std::vector<uint8_t> table = Table(state.range(0) != 0);
    const std::vector<uint8_t> packed = DeflateBuffer(table.data(), table.size());
    std::vector<uint8_t> out;
    for (auto _ : state) {
        if (!TTXDb::DecompressRecord(packed.data(), int32_t(packed.size()), int32_t(TableSize), out))
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TableSize));
}
BENCHMARK(BM_DecompressTable)->Arg(0)->Arg(1)->ArgName("noise")->Unit(benchmark::kMillisecond);

void BM_MD5Table(benchmark::State& state)
{
    const std::vector<uint8_t> table = Table(false);
    TMD5Digest digest;
    for (auto _ : state) {
        MD5Buffer(table.data(), table.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TableSize));
}
BENCHMARK(BM_MD5Table)->Unit(benchmark::kMillisecond);

}  // namespace
