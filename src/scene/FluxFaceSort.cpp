// The scene's depth sort of its faces.
#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "scene/FluxScene.h"

// Ascending float order as unsigned order; both zeros map to the same key.
static uint32_t SortKey(float z)
{
    const uint32_t bits = std::bit_cast<uint32_t>(z == 0 ? 0.0f : z);
    return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

// Sorts the n entries of from by depth, stably, into to; from is left in disorder. Three passes
// of 11, 11 and 10 bits, whose three counts are taken in one read of the entries.
static void RadixSort(TSortEntry* from, TSortEntry* to, int32_t n)
{
    constexpr int shifts[3] = {0, 11, 22};
    uint32_t offsets[3][2048] = {};
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t key = SortKey(from[i].Z);
        for (int pass = 0; pass < 3; ++pass)
            ++offsets[pass][key >> shifts[pass] & 2047];
    }
    // The passes go from, to, from, to: the last one ends in to.
    TSortEntry* source = to;
    TSortEntry* target = from;
    for (int pass = 0; pass < 3; ++pass) {
        std::swap(source, target);
        uint32_t sum = 0;
        for (uint32_t& offset : offsets[pass])
            sum += std::exchange(offset, sum);
        for (int32_t i = 0; i < n; ++i)
            target[offsets[pass][SortKey(source[i].Z) >> shifts[pass] & 2047]++] = source[i];
    }
}

namespace {

// The screen box a face's pixels lie in, widened by two pixels each way: the rasterizer rounds
// corners to 1/256 of a pixel and takes the pixel centres up to one pixel past the rounded box.
struct TScreenBox {
    float Left, Top, Right, Bottom;
};

// False for a corner that is not a finite number: the rasterizer clamps those, so no box holds.
bool BoxOf(const TVector4& a, const TVector4& b, const TVector4& c, TScreenBox& box)
{
    for (const TVector4* v : {&a, &b, &c})
        if (!std::isfinite(v->x) || !std::isfinite(v->y))
            return false;
    constexpr float margin = 2.0f;
    box = {std::min({a.x, b.x, c.x}) - margin, std::min({a.y, b.y, c.y}) - margin,
           std::max({a.x, b.x, c.x}) + margin, std::max({a.y, b.y, c.y}) + margin};
    return true;
}

bool Overlap(const TScreenBox& p, const TScreenBox& q)
{
    return p.Left < q.Right && q.Left < p.Right && p.Top < q.Bottom && q.Top < p.Bottom;
}

}  // namespace

// Faces of equal depth follow each other in any correct sort; their order among themselves
// changes the picture only where two of them cover the same pixel. A run of a few faces whose
// screen boxes are apart draws the same in every order.
bool TFluxScene::TiedFacesApart(int32_t first, int32_t count) const
{
    constexpr int32_t most = 8;
    if (count > most)
        return false;
    TScreenBox boxes[most];
    for (int32_t i = 0; i < count; ++i) {
        const TSceneFace& face =
            SceneFaces[static_cast<size_t>(SortEntries[static_cast<size_t>(first + i)].Index)];
        if (!BoxOf(*ViewVertices.Items(face.A), *ViewVertices.Items(face.B), *ViewVertices.Items(face.C),
                   boxes[i]))
            return false;
        for (int32_t j = 0; j < i; ++j)
            if (Overlap(boxes[i], boxes[j]))
                return false;
    }
    return true;
}

// When no two visible faces of equal depth overlap on screen, every correct sort draws the same
// picture, so a radix sort of the visible faces alone stands in for the quicksort. Only
// overlapping equal depths (and NaNs) need the quicksort itself, whose handling of them depends
// on every entry. The screen positions must be projected first.
bool TFluxScene::SortVisibleFaces()
{
    const int32_t n = VisibleCount;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t i = VisibleFaces[static_cast<size_t>(k)];
        const float z = FacePointBuffer.Items(i)->z;
        if (z != z)
            return false;
        SortScratch[static_cast<size_t>(k)] = {i, z};
    }
    RadixSort(SortScratch.data(), SortEntries.data(), n);
    for (int32_t i = 1; i < n; ++i) {
        if (SortEntries[static_cast<size_t>(i)].Z != SortEntries[static_cast<size_t>(i - 1)].Z)
            continue;
        int32_t end = i + 1;
        while (end < n && SortEntries[static_cast<size_t>(end)].Z == SortEntries[static_cast<size_t>(i)].Z)
            ++end;
        if (!TiedFacesApart(i - 1, end - (i - 1)))
            return false;
        i = end - 1;
    }
    SortCount = n;
    return true;
}

// The quicksort's order among faces of equal depth depends on every entry, and only that
// order is left to it: entries of distinct depths end in ascending order whatever the steps.
// So a part of the sort that holds no two entries of equal depth is placed at once by the
// entries' ranks, and only the parts that hold such a pair are partitioned on. Each part holds
// exactly the entries that end in its positions, none deeper than any after it; an entry's
// final position is thus its rank, the count of all entries of lesser depth, unless an entry
// of its depth lies before the part. A part holds at most one entry that has such a twin, and
// its position is counted within the part. NaNs compare equal to every depth, so with a NaN
// the whole quicksort runs. False, for the whole quicksort, with a NaN or many equal depths.
bool TFluxScene::RankFaces()
{
    for (int32_t i = 0; i < FaceCount; ++i) {
        const float z = FacePointBuffer.Items(i)->z;
        if (z != z)
            return false;
        SortScratch[static_cast<size_t>(i)] = {i, z};
    }
    RadixSort(SortScratch.data(), SortEntries.data(), FaceCount);
    int32_t less = 0, tied = 0;
    for (int32_t k = 0; k < FaceCount; ++k) {
        const TSortEntry& entry = SortEntries[static_cast<size_t>(k)];
        const bool tiedBefore = k > 0 && SortEntries[static_cast<size_t>(k - 1)].Z == entry.Z;
        const bool tiedAfter = k + 1 < FaceCount && SortEntries[static_cast<size_t>(k + 1)].Z == entry.Z;
        less = tiedBefore ? less : k;
        FaceRanks[static_cast<size_t>(entry.Index)] = {less, tiedBefore || tiedAfter};
        tied += tiedBefore || tiedAfter;
    }
    // Where many depths are shared, most parts hold a pair, and counting them would cost more
    // than placing the few others saves.
    return tied <= FaceCount / 8;
}

// Puts the entries lo ... hi, of which at most one has a twin of equal depth, where the
// quicksort would leave them.
void TFluxScene::PlaceByRank(int32_t lo, int32_t hi)
{
    TSortEntry* entries = SortEntries.data();
    TSortEntry* part = SortScratch.data();
    std::copy(entries + lo, entries + hi + 1, part + lo);
    for (int32_t k = lo; k <= hi; ++k) {
        const TFaceRank rank = FaceRanks[static_cast<size_t>(part[k].Index)];
        int32_t position = rank.Less;
        if (rank.Tied) {
            position = lo;
            for (int32_t j = lo; j <= hi; ++j)
                position += part[j].Z < part[k].Z;
        }
        entries[position] = part[k];
    }
}

void TFluxScene::QuickSortFaces()
{
    const bool ranked = RankFaces();
    for (int32_t i = 0; i < FaceCount; ++i)
        SortEntries[static_cast<size_t>(i)] = {i, FacePointBuffer.Items(i)->z};
    TSortEntry* entries = SortEntries.data();
    const auto twins = [&](int32_t lo, int32_t hi) {
        int32_t tied = 0;
        for (int32_t k = lo; k <= hi; ++k)
            tied += FaceRanks[static_cast<size_t>(entries[k].Index)].Tied;
        return tied;
    };
    // Quicksort with the middle entry's depth as pivot; invisible faces take part too. Which
    // of the two parts is sorted first does not change the result; recursing into the smaller
    // one bounds the depth.
    const auto sort = [&](auto& self, int32_t lo, int32_t hi) -> void {
        while (lo < hi) {
            if (ranked && twins(lo, hi) < 2) {
                PlaceByRank(lo, hi);
                return;
            }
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
