// TPoint2 and TPoints2: 2D points of 32-bit floats and their growable list, the layout of the
// point block of a mesh record (a little-endian int32 count, then x, y per point).
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/PackedList.h"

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

static_assert(sizeof(TPoint2) == 8, "points are read as packed x, y floats");

class TPoints2 : public TPackedList<TPoint2> {
public:
    // Address of item i, or null outside 0 … Count - 1.
    TPoint2* Items(int32_t i) { return i < 0 || i >= Count ? nullptr : &FItems[static_cast<size_t>(i)]; }
    const TPoint2* Items(int32_t i) const
    {
        return i < 0 || i >= Count ? nullptr : &FItems[static_cast<size_t>(i)];
    }
};
