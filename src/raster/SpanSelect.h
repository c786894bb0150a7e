// The span routines of both families in their plain-integer (Simd false) and vector form, for
// the tests and benchmarks that hold the two against each other; the rasterizer calls
// SelectRectSpan and SelectMapSpan, the vector form. Not for the show's own code.
#pragma once

#include "raster/EmuTypeDef.h"

template <bool Simd>
TRectSpanProc SelectRectSpanWith(TEmuFlags Flags);
template <bool Simd>
TMapSpanProc SelectMapSpanWith(TEmuFlags Flags);
