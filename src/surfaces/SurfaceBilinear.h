// The bilinear copy in its plain (Simd false) and vector form, for the tests and benchmarks that
// hold the two against each other; the show calls TSystemSurface::StretchBilinear, the vector
// form. Not for the show's own code.
#pragma once

#include <cstdint>

class TSystemSurface;

template <bool Simd>
void StretchBilinearWith(TSystemSurface& dest, const TSystemSurface& source, int32_t dx, int32_t dy,
                         int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh);
