// TPoint2 and TPoints2: 2D points of 32-bit floats and their growable list, the layout of the
// point block of a mesh record (a little-endian int32 count, then x, y per point).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TMemoryStream;

struct TPoint2 {
    float x = 0;
    float y = 0;
};

constexpr TPoint2 Point2(float x, float y) { return {x, y}; }
constexpr TPoint2 Point2Add(TPoint2 a, TPoint2 b) { return {a.x + b.x, a.y + b.y}; }

// a + (b - a) * t per component, formed in double and rounded once.
constexpr TPoint2 Point2Lerp(TPoint2 a, TPoint2 b, float t)
{
    return {static_cast<float>(a.x + (static_cast<double>(b.x) - a.x) * t),
            static_cast<float>(a.y + (static_cast<double>(b.y) - a.y) * t)};
}

// Lists grow in steps of this many items so that loads and per-frame refills rarely reallocate.
constexpr int32_t ListGrowStep = 512;

constexpr int32_t ListCapacityFor(int32_t n)
{
    return n <= 0 ? 0
                  : static_cast<int32_t>((static_cast<int64_t>(n) + ListGrowStep - 1) / ListGrowStep *
                                         ListGrowStep);
}

class TPoints2 {
public:
    int32_t Count = 0;

    int32_t Capacity() const { return static_cast<int32_t>(FItems.size()); }

    // Address of item i, or null outside 0 … Count - 1.
    TPoint2* Items(int32_t i) { return i < 0 || i >= Count ? nullptr : &FItems[static_cast<size_t>(i)]; }
    const TPoint2* Items(int32_t i) const
    {
        return i < 0 || i >= Count ? nullptr : &FItems[static_cast<size_t>(i)];
    }

    // Makes room for n items (rounded up to the growth step); contents are kept.
    void Grow(int32_t n);
    int32_t Add(TPoint2 p);
    void Clear() { Count = 0; }

    // Replaces the contents with a count and that many points from the stream. A count that
    // is negative or larger than the bytes left raises EReadError before anything is
    // allocated; the list is then unchanged.
    void LoadFromStream(TMemoryStream& stream);

private:
    std::vector<TPoint2> FItems;
};
