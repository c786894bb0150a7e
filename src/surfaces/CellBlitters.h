// The block looks: each terminal cell shows a 2 x 2, 2 x 3 or 2 x 4 pattern of sub-pixels in
// two colours. The picture comes resampled to exactly that many sub-pixels (TResampler into
// BlockColumns * columns x BlockRows(look) * rows: on cells twice as high as wide an octant
// sub-pixel is square); each cell then takes the split of its sub-pixels into two groups and
// the two colours that keep the error small, and the character that draws that split.
//
// The colours are weighed in linear light: a terminal shows a cell's two colours side by side,
// and from the distance the picture is seen at the eye adds them up as light, so a group's
// colour is its sub-pixels' mean in linear light and the error is measured there too. The
// transfer is gamma 2 (a square, near enough to sRGB's curve at these sizes), which the lanes
// compute with one multiply where a cube root per sub-pixel (Oklab) would cost several times
// the whole kernel. Distances weigh the channels by their share of luminance: at the size of
// a sub-pixel the eye resolves brightness far better than hue.
#pragma once

#include <cstdint>
#include <span>

#include "platform/ConsoleCells.h"
#include "surfaces/BlockGlyphs.h"
#include "surfaces/SystemSurfaces.h"

// Fills cells, row after row, from subPixels, which holds BlockColumns * columns x
// BlockRows(look) * rows sub-pixels (0xAARRGGBB, alpha ignored); cells holds columns * rows.
// Splits the cells in vector lanes; its plain twin gives the same cells.
void BlitCells(TBlockLook look, const TSystemSurface& subPixels, int32_t columns, int32_t rows,
               std::span<TBlockCell> cells);

// The cells drawn back as sub-pixels (0xFFRRGGBB), as a terminal that draws the characters
// itself shows them: subPixels takes BlockColumns * columns x BlockRows(look) * rows. A
// character the look does not use draws its cell in the background colour.
void DrawBlockCells(TBlockLook look, std::span<const TBlockCell> cells, int32_t columns, int32_t rows,
                    TSystemSurface& subPixels);
