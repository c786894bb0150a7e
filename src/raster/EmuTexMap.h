// The map family of span routines: the texel of pixel i is row V shr 16, column U shr 16 of
// the source, both stepped along the span. Same 87 behaviours as the rectangle family.
#pragma once

#include "raster/EmuTypeDef.h"

// The routine for a flag word; never fails. Works on two pixels at a time in vector lanes; the
// plain-integer twin (raster/SpanSelect.h) gives the same pixels.
TMapSpanProc SelectMapSpan(TEmuFlags Flags);
