/*
 * Turns every 21-bit colour index into the console cell whose colour lies nearest in CIELAB, by
 * exhaustive search over a short list of distinct cells. The candidate list and its Lab
 * coordinates are computed once, then worker threads share them read-only while each fills its own
 * index range of the result. The measuring pass walks the same ranges in the other direction, from
 * stored cell back to shown colour, and reduces the distances to a mean, a 95th percentile and a
 * maximum.
 */
#include "builder/AsciiTableBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "app/Consoles.h"
#include "common/Lab.h"
#include "streams/MemoryStreams.h"

uint32_t AsciiIndexColor(int32_t index)
{
    // Repeating the top bit at the bottom spreads 0..127 over the full 0..255: 64 becomes 128 | 1
    // = 129.
    auto widen = [](uint32_t v) { return (v << 1) | (v >> 6); };
    const uint32_t b = widen(index & 127), g = widen((index >> 7) & 127), r = widen((index >> 14) & 127);
    return (r << 16) | (g << 8) | b;
}

template <TShadeMix Mix>
std::vector<TAsciiCandidate> AsciiCandidates(uint32_t backgrounds)
{
    // Insertion order is the tie-break order, since both the duplicate filter below and the
    // nearest search keep the earlier entry.
    std::vector<TAsciiCandidate> all;
    for (uint32_t bg = 0; bg < backgrounds; ++bg)
        all.push_back({32, static_cast<uint8_t>(bg << 4), RgbOf(ConsolePalette[bg])});
    // Shade q puts q quarters of the foreground over the background, so 176 is one quarter and 178
    // three.
    constexpr uint8_t shades[3] = {176, 177, 178};
    for (int32_t q = 1; q <= 3; ++q)
        for (uint32_t bg = 0; bg < backgrounds; ++bg)
            for (uint32_t fg = 0; fg < 16; ++fg)
                all.push_back({shades[q - 1], static_cast<uint8_t>(bg << 4 | fg),
                               MixShade<Mix>(ConsolePalette[fg], ConsolePalette[bg], q)});
    for (uint32_t fg = 0; fg < 16; ++fg)
        all.push_back({219, static_cast<uint8_t>(fg), RgbOf(ConsolePalette[fg])});
    // Keep the first of every colour; the mixes are exact in doubles for equal inputs.
    std::vector<TAsciiCandidate> distinct;
    // The quadratic scan is cheap here: 16 backgrounds give at most 16 + 768 + 16 = 800 cells.
    for (const TAsciiCandidate& c : all)
        if (std::none_of(distinct.begin(), distinct.end(),
                         [&](const TAsciiCandidate& d) { return d.Color == c.Color; }))
            distinct.push_back(c);
    return distinct;
}

namespace {

template <typename Body>
void ParallelRanges(int32_t count, unsigned threads, Body body)
{
    // hardware_concurrency may return 0 when the count is unknown; the floor of 1 keeps the
    // division below valid.
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    threads = std::min<unsigned>(threads, 64);
    // Rounded up so the chunks cover the whole count: 5 items on 4 threads give chunks of 2,
    // starting at 0, 2, 4 and 6, and the last is empty and gets no thread.
    const int32_t chunk = (count + static_cast<int32_t>(threads) - 1) / static_cast<int32_t>(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        const int32_t begin = static_cast<int32_t>(t) * chunk, end = std::min(count, begin + chunk);
        if (begin < end)
            workers.emplace_back([=] { body(begin, end); });
    }
    // The body may hold references to the caller's locals, so all workers must finish before this
    // returns.
    for (std::thread& w : workers)
        w.join();
}

// The candidates' CIELAB coordinates as floats in three arrays, so the nearest search is a
// plain loop the compiler can keep in registers.
struct TLabSet {
    std::vector<float> L, A, B;
};

TLabSet CandidateLabs(const std::vector<TAsciiCandidate>& candidates)
{
    TLabSet set;
    for (const TAsciiCandidate& c : candidates) {
        const TLab lab = RgbToLab(c.Color);
        set.L.push_back(static_cast<float>(lab[0]));
        set.A.push_back(static_cast<float>(lab[1]));
        set.B.push_back(static_cast<float>(lab[2]));
    }
    return set;
}

}  // namespace

template <TShadeMix Mix>
std::vector<uint8_t> BuildAsciiTable(unsigned threads, uint32_t backgrounds)
{
    const std::vector<TAsciiCandidate> candidates = AsciiCandidates<Mix>(backgrounds);
    const TLabSet labs = CandidateLabs(candidates);
    const int32_t n = static_cast<int32_t>(candidates.size());
    std::vector<uint8_t> table(AsciiTableBytes);
    // Ranges do not overlap and each index owns its own bytes of the table, so the workers need no
    // lock.
    ParallelRanges(AsciiTableEntries, threads, [&](int32_t begin, int32_t end) {
        for (int32_t index = begin; index < end; ++index) {
            const TLab lab = RgbToLab(AsciiIndexColor(index));
            const float l = static_cast<float>(lab[0]), a = static_cast<float>(lab[1]),
                        b = static_cast<float>(lab[2]);
            int32_t best = 0;
            float bestDistance = INFINITY;
            for (int32_t k = 0; k < n; ++k) {
                const auto at = static_cast<size_t>(k);
                const float dl = labs.L[at] - l, da = labs.A[at] - a, db = labs.B[at] - b;
                const float d = dl * dl + da * da + db * db;
                // Squared distances order the same as true ones, so no root is taken; the strict
                // comparison leaves a tie with the earlier candidate.
                if (d < bestDistance) {
                    bestDistance = d;
                    best = k;
                }
            }
            const TAsciiCandidate& c = candidates[static_cast<size_t>(best)];
            // Color runs red, green, blue while the entry stores blue first, hence the reversed
            // subscripts.
            const TAsciiEntry entry{c.Char, c.Attr, static_cast<uint8_t>(std::lround(c.Color[2])),
                                    static_cast<uint8_t>(std::lround(c.Color[1])),
                                    static_cast<uint8_t>(std::lround(c.Color[0]))};
            std::memcpy(table.data() + static_cast<size_t>(index) * sizeof(TAsciiEntry), &entry,
                        sizeof entry);
        }
    });
    return table;
}

bool LoadBuiltAsciiTable()
{
    const std::vector<uint8_t> table = BuildAsciiTable();
    TMemoryStream stream;
    stream.Write(table.data(), static_cast<int64_t>(table.size()));
    // Writing leaves the position at the end, so the reader needs it moved back to the start.
    stream.Seek(0);
    return ReadAsciiTable(stream);
}

template <TShadeMix Mix>
TAsciiTableQuality MeasureAsciiTable(const std::vector<uint8_t>& table, unsigned threads)
{
    TAsciiTableQuality quality;
    // A table that is too short gives all zeros, which then does not mean a perfect match.
    if (table.size() < static_cast<size_t>(AsciiTableBytes))
        return quality;
    std::vector<float> deltas(AsciiTableEntries);
    ParallelRanges(AsciiTableEntries, threads, [&](int32_t begin, int32_t end) {
        for (int32_t index = begin; index < end; ++index) {
            const uint8_t* entry = table.data() + static_cast<size_t>(index) * sizeof(TAsciiEntry);
            const uint32_t fg = ConsolePalette[entry[1] & 15], bg = ConsolePalette[entry[1] >> 4];
            const int32_t q = ShadeQuarters(entry[0]);
            // The colour is mixed afresh from character and attribute, not taken from the entry's
            // stored bytes, so a table built for one model can be judged in another.
            const TRgbF shown = MixShade<Mix>(fg, bg, q < 0 ? 0 : q);
            deltas[static_cast<size_t>(index)] =
                static_cast<float>(DeltaE76(RgbToLab(shown), RgbToLab(AsciiIndexColor(index))));
        }
    });
    double sum = 0;
    for (float d : deltas)
        sum += d;
    quality.MeanDeltaE = sum / AsciiTableEntries;
    // Position 1992294 of 2097152. nth_element reorders the distances, so from here on they no
    // longer correspond to colour indices.
    auto p95 = deltas.begin() + static_cast<std::ptrdiff_t>(AsciiTableEntries * 0.95);
    std::nth_element(deltas.begin(), p95, deltas.end());
    quality.P95DeltaE = *p95;
    quality.MaxDeltaE = *std::max_element(deltas.begin(), deltas.end());
    return quality;
}

// The template bodies live in this file, so other sources can link only to the instantiations
// listed here; a further mix model needs its own lines.
template std::vector<TAsciiCandidate> AsciiCandidates<TShadeMix::Srgb>(uint32_t);
template std::vector<TAsciiCandidate> AsciiCandidates<TShadeMix::Linear>(uint32_t);
template std::vector<uint8_t> BuildAsciiTable<TShadeMix::Srgb>(unsigned, uint32_t);
template std::vector<uint8_t> BuildAsciiTable<TShadeMix::Linear>(unsigned, uint32_t);
template TAsciiTableQuality MeasureAsciiTable<TShadeMix::Srgb>(const std::vector<uint8_t>&, unsigned);
template TAsciiTableQuality MeasureAsciiTable<TShadeMix::Linear>(const std::vector<uint8_t>&, unsigned);
