// The block looks' kernel in its two forms, for the tests and benchmarks that compare them:
// Simd false takes one cell at a time, true four cells in the four lanes of each value, the wide
// form eight (AVX2; called only where BlitCellsHaveWide says the processor has it).
#pragma once

#include "surfaces/CellBlitters.h"

template <bool Simd>
void BlitCellsWith(TBlockLook look, const TSystemSurface& subPixels, int32_t columns, int32_t rows,
                   std::span<TBlockCell> cells);

void BlitCellsWide(TBlockLook look, const TSystemSurface& subPixels, int32_t columns, int32_t rows,
                   std::span<TBlockCell> cells);
bool BlitCellsHaveWide();
