// The scene's depth sort of its faces.
#include <bit>
#include <utility>

#include "scene/FluxScene.h"

// Ascending float order as unsigned order; both zeros map to the same key.
static uint32_t SortKey(float z)
{
    const uint32_t bits = std::bit_cast<uint32_t>(z == 0 ? 0.0f : z);
    return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

// When no two visible faces share a depth, every correct sort draws them in the same order, so
// a radix sort of the visible faces alone stands in for the quicksort. Only equal depths (and
// NaNs) need the quicksort itself, whose handling of them depends on every entry.
bool TFluxScene::SortVisibleFaces()
{
    int32_t n = 0;
    for (int32_t i = 0; i < FaceCount; ++i) {
        if (!SceneFaces[static_cast<size_t>(i)].Visible)
            continue;
        const float z = FacePointBuffer.Items(i)->z;
        if (z != z)
            return false;
        SortScratch[static_cast<size_t>(n++)] = {i, z};
    }
    // Three stable passes of 11, 11 and 10 bits, ending in SortEntries.
    TSortEntry* from = SortScratch.data();
    TSortEntry* to = SortEntries.data();
    for (const int shift : {0, 11, 22}) {
        uint32_t offsets[2048] = {};
        for (int32_t i = 0; i < n; ++i)
            ++offsets[SortKey(from[i].Z) >> shift & 2047];
        uint32_t sum = 0;
        for (uint32_t& offset : offsets)
            sum += std::exchange(offset, sum);
        for (int32_t i = 0; i < n; ++i)
            to[offsets[SortKey(from[i].Z) >> shift & 2047]++] = from[i];
        std::swap(from, to);
    }
    for (int32_t i = 1; i < n; ++i)
        if (SortEntries[static_cast<size_t>(i)].Z == SortEntries[static_cast<size_t>(i - 1)].Z)
            return false;
    SortCount = n;
    return true;
}

void TFluxScene::QuickSortFaces()
{
    for (int32_t i = 0; i < FaceCount; ++i)
        SortEntries[static_cast<size_t>(i)] = {i, FacePointBuffer.Items(i)->z};
    TSortEntry* entries = SortEntries.data();
    // Quicksort with the middle entry's depth as pivot; invisible faces take part too. Which
    // of the two parts is sorted first does not change the result; recursing into the smaller
    // one bounds the depth.
    const auto sort = [entries](auto& self, int32_t lo, int32_t hi) -> void {
        while (lo < hi) {
            const float pivot = entries[(lo + hi) / 2].Z;
            int32_t i = lo, j = hi;
            do {
                while (entries[i].Z < pivot)
                    ++i;
                while (pivot < entries[j].Z)
                    --j;
                if (i <= j) {
                    std::swap(entries[i], entries[j]);
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (j - lo < hi - i) {
                if (lo < j)
                    self(self, lo, j);
                lo = i;
            } else {
                if (i < hi)
                    self(self, i, hi);
                hi = j;
            }
        }
    };
    sort(sort, 0, FaceCount - 1);
    SortCount = FaceCount;
}
