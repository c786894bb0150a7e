// The scene's triangle rasterizer: half-space filling in 24.8 fixed point with colours
// interpolated over the face in 8.8 and written as opaque pixels straight into the target.
//
// Corners are placed at nearest(256 * coordinate) and pixels are sampled at their integer
// coordinates. A pixel is drawn when all three edge values are positive. Left edges and a
// level top edge also take the pixels exactly on them; their bias is one whole unit, so they
// take a band of 1 / length pixels beyond the edge too, and a neighbour sharing the edge draws
// about one pixel of it a second time. Only corners that run counter-clockwise as seen on the
// screen (y down) are filled; the other turn draws nothing. Each channel of the interpolated
// colour is held within the smallest and largest of its corner values.
//
// The state is process-wide and holds one triangle at a time: set the target, the colours
// and the corners, then draw. Single-threaded.
#pragma once

#include <cstdint>

#include "math/FluxMatrix.h"
#include "math/Vectors4.h"

// Right and bottom are exclusive.
struct TClipRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
};

// pitch is in bytes; the clip rectangle must lie inside the pixels.
void SetRenderTarget(uint32_t* pixels, int32_t pitch, const TClipRect& clip);
void SetTriangleColors(uint32_t c1, uint32_t c2, uint32_t c3);

// A corner as the rasterizer places it: x and y in 24.8 fixed point, nearest(256 * coordinate).
struct TFixedCorner {
    int64_t X = 0;
    int64_t Y = 0;
};

// A coordinate placed: nearest(256 * v), held within +-65536 pixels. That keeps every edge
// and colour value of the rasterizer in 64 bits exact, where the 32-bit forms would wrap for
// corners beyond about 2000 pixels (faces close in front of the eye project that far) and
// fill garbage. The bound also turns infinities and NaNs from degenerate geometry into finite
// values.
inline int64_t ToFixed8(float v)
{
    constexpr double limit = 65536.0 * 256.0;
    double f = 256.0 * v;
    if (!(f >= -limit))
        f = -limit;
    else if (f > limit)
        f = limit;
    return static_cast<int64_t>(NearestEven(f));
}

inline TFixedCorner ToFixedCorner(const TVector4& p) { return {ToFixed8(p.x), ToFixed8(p.y)}; }

// Only x and y are used.
void SetTriangle(const TVector4& p1, const TVector4& p2, const TVector4& p3);
// As SetTriangle with the corners already placed: a scene places each of its vertices once,
// however many faces share it.
void SetTriangleCorners(const TFixedCorner& p1, const TFixedCorner& p2, const TFixedCorner& p3);
void DrawTriangle();
