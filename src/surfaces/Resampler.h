// TResampler: a picture scaled to any size, so that the show's 160 x 100 frame fits the cell
// grid of whatever terminal it is in. Each axis on its own: shrinking averages every source
// pixel a destination pixel covers, weighted by how much of it lies inside (no source row or
// column is skipped, so thin lines and glyph strokes survive); growing is bilinear between
// pixel centres. Alpha is filtered like the colours. Weights are in 1/256, and each pass
// rounds to whole channel values: the arithmetic stays in 16-bit lanes. The filter weights
// depend only on the sizes; they are made when the sizes change, never per frame.
#pragma once

#include <cstdint>
#include <vector>

#include "surfaces/SystemSurfaces.h"

// One axis's filter: for each destination pixel, Count source pixels from First, with weights
// that sum to WeightOne.
struct TResampleTaps {
    // Eight bits: a channel times a weight, and their sum, stay within 16 bits.
    static constexpr int32_t WeightShift = 8;
    static constexpr int32_t WeightOne = 1 << WeightShift;

    int32_t Source = 0;
    int32_t Dest = 0;
    int32_t Stride = 0;  // weights per destination pixel; unused ones are 0
    std::vector<int32_t> First;
    std::vector<int32_t> Count;
    std::vector<int32_t> Weights;
    // The same weights in pairs, each spread over four 16-bit lanes: a pair of neighbouring
    // pixels is one multiply. Per destination pixel PairStride of them, 8 lanes each.
    int32_t PairStride = 0;
    std::vector<uint16_t> PairWeights;

    void Make(int32_t source, int32_t dest);
};

// The filters and the scratch rows for one pair of sizes, remade when the sizes change.
struct TResampleState {
    TResampleTaps Horizontal;
    TResampleTaps Vertical;
    // The rows between the passes: filtered vertically (the source's width, the destination's
    // height) or, for a grown height, horizontally (the destination's width, the source's
    // height, then a copy of its last row); and two pixels a pair to spare that the pairwise
    // horizontal pass reads (at weight 0) past a row's end.
    std::vector<TPixel> Rows;

    void Prepare(int32_t sourceWidth, int32_t sourceHeight, int32_t destWidth, int32_t destHeight);
};

class TResampler {
public:
    // The whole source into dest's rectangle (dx, dy, dw, dh), which lies inside dest; dw, dh >= 1.
    // Uses the SSE2 form when built for SSE2; its results equal the plain form's.
    void Resample(const TSystemSurface& source, TSystemSurface& dest, int32_t dx, int32_t dy, int32_t dw,
                  int32_t dh);

private:
    TResampleState State;
};
