// The rectangle family of span routines: the caller hands over one source row and the texel of
// pixel i is column U shr 16 of it. One routine per span behaviour (87), picked once per quad.
#pragma once

#include "raster/EmuTypeDef.h"

// The routine for a flag word; never fails. Uses SSE2 where the build has it.
TRectSpanProc SelectRectSpan(TEmuFlags Flags);

// The plain-integer routine for a flag word, with results identical to SelectRectSpan's.
TRectSpanProc SelectRectSpanScalar(TEmuFlags Flags);
