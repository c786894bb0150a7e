// The rectangle family of span routines: the caller hands over one source row and the texel of
// pixel i is column U shr 16 of it. One routine per span behaviour (87), picked once per quad.
#pragma once

#include "raster/EmuTypeDef.h"

// The routine for a flag word; never fails. Works on two pixels at a time in vector lanes; the
// plain-integer twin (raster/SpanSelect.h) gives the same pixels.
TRectSpanProc SelectRectSpan(TEmuFlags Flags);
