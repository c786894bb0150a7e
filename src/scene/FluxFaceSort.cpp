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
    // Three stable passes of 11, 11 and 10 bits, ending in SortEntries; the three counts are
    // taken in one read of the entries.
    constexpr int shifts[3] = {0, 11, 22};
    uint32_t offsets[3][2048] = {};
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t key = SortKey(SortScratch[static_cast<size_t>(i)].Z);
        for (int pass = 0; pass < 3; ++pass)
            ++offsets[pass][key >> shifts[pass] & 2047];
    }
    TSortEntry* from = SortScratch.data();
    TSortEntry* to = SortEntries.data();
    for (int pass = 0; pass < 3; ++pass) {
        uint32_t sum = 0;
        for (uint32_t& offset : offsets[pass])
            sum += std::exchange(offset, sum);
        for (int32_t i = 0; i < n; ++i)
            to[offsets[pass][SortKey(from[i].Z) >> shifts[pass] & 2047]++] = from[i];
        std::swap(from, to);
    }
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
