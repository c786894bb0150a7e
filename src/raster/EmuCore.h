// Quad set-up and clipping: everything up to the individual span. A quad is textured from a
// rectangle of a source surface and/or shaded by four corner colours, and combined with the
// destination by a flag word (see EmuTypeDef.h). Rectangles take an axis-aligned path with
// 64-bit float set-up and one rectangle span per row; any other quad is walked edge by edge in
// 16.16 into EdgeTable and drawn with one map span per row.
//
// Corner order everywhere: P0 top-left, P1 top-right, P2 bottom-right, P3 bottom-left; point i
// takes colour i and the matching corner of the source rectangle.
//
// Preconditions (not checked beyond clipping): Clip lies within Dest, SrcRect within Source,
// and Source is present for textured flag words and always on the general path. Drawing is
// not re-entrant: EdgeTable is module state.
#pragma once

#include "math/FluxMatrix.h"
#include "raster/EmuTypeDef.h"

#include <cstdint>
#include <vector>

class TSystemSurface;

// One covered row of a general quad: the outermost columns reached and what was reached there.
struct TEdgeEntry {
    int32_t XMin;
    int32_t XMax;
    TPixel ColorMin;
    TPixel ColorMax;
    int32_t UMin;
    int32_t VMin;
    int32_t UMax;
    int32_t VMax;
};
static_assert(sizeof(TEdgeEntry) == 32);

// Entry i describes row (first row + i) of the general quad being drawn. It only grows.
extern std::vector<TEdgeEntry> EdgeTable;

// w = 255 gives a, w = 0 gives b; in between each channel is
// ((a * w + 128) shr 8) + ((b * (255 - w) + 128) shr 8), which never exceeds 255.
constexpr TPixel LerpPixel(TPixel a, TPixel b, int32_t w)
{
    if (w == 0)
        return b;
    if (w == 255)
        return a;
    const auto ww = static_cast<uint32_t>(w);
    TPixel out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t ca = (a >> shift) & 255, cb = (b >> shift) & 255;
        out |= (((ca * ww + 128) >> 8) + ((cb * (255 - ww) + 128) >> 8)) << shift;
    }
    return out;
}

constexpr TQuadPoints RectToQuad(int32_t left, int32_t top, int32_t width, int32_t height)
{
    return {{{left, top}, {left + width, top}, {left + width, top + height}, {left, top + height}}};
}

// Draws SrcRect of Source stretched onto DestRect of Dest, texel times corner colours,
// alpha-blended, clipped to the whole of Dest. DestRect with Right < Left (or Bottom < Top)
// shows the source mirrored in that direction; narrower or lower than 2 pixels draws nothing.
void DrawTexturedRect(TSystemSurface& Dest, const TSystemSurface& Source, const TRect& DestRect,
                      const TRect& SrcRect, const TCornerColors& Colors);

// The general entry. Source may be null only for efNoTexture flag words on an axis-aligned quad.
void DrawQuad(TSystemSurface& Dest, const TSystemSurface* Source, const TQuadPoints& Points,
              const TCornerColors& Colors, const TRect& Clip, const TRect& SrcRect, TEmuFlags Flags);

// --- The steps, in call order; public so that each can be checked on its own. -----------------

// Turns a rectangle's exclusive right and bottom edges into its last covered column and row.
void ShrinkQuad(TQuadPoints& Points);

// The axis-aligned path on a shrunk quad; Src is the inclusive source rectangle.
void DrawAxisQuad(TSystemSurface& Dest, const TSystemSurface* Source, const TQuadPoints& Points,
                  const TCornerColors& Colors, const TRect& Clip, TRect Src, TEmuFlags Flags);

// The quad's rows intersected with Clip: first row and row count (false when none).
bool QuadRowRange(const TQuadPoints& Points, const TRect& Clip, int32_t& first, int32_t& count);

// EdgeTable gets exactly n entries, none reached yet.
void ResetEdgeTable(int32_t n);

// Records one edge from (xA, yA) to (xB, yB) in EdgeTable, whose entry 0 is row `first`.
// Horizontal edges contribute nothing.
void WalkEdge(int32_t xA, int32_t yA, int32_t xB, int32_t yB, int32_t uA, int32_t vA, int32_t uB, int32_t vB,
              int32_t first, TPixel cA, TPixel cB);

// Draws every reached row of EdgeTable, clipped, with one map span each.
void FillEdgeTable(TSystemSurface& Dest, const TSystemSurface* Source, int32_t first, const TRect& Clip,
                   TEmuFlags Flags);
