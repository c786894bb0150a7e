// The map family of span routines: the texel of pixel i is row V shr 16, column U shr 16 of
// the source, both stepped along the span. Same 87 behaviours as the rectangle family.
#pragma once

#include "raster/EmuTypeDef.h"

// The routine for a flag word; never fails. Uses SSE2 where the build has it.
TMapSpanProc SelectMapSpan(TEmuFlags Flags);

// The plain-integer routine for a flag word, with results identical to SelectMapSpan's.
TMapSpanProc SelectMapSpanScalar(TEmuFlags Flags);
