// The resampler's kernel in its two forms, for the tests that compare them: Simd false is the
// one-value form, true the same arithmetic over four-lane values (SSE2 on x86-64), the wide form
// over eight (AVX2; called only where ResampleHasWide says the processor has it).
#pragma once

#include "surfaces/Resampler.h"

// state must be prepared for the source's size and (dw, dh).
template <bool Simd>
void ResampleRect(TResampleState& state, const TSystemSurface& source, TSystemSurface& dest, int32_t dx,
                  int32_t dy);

void ResampleRectWide(TResampleState& state, const TSystemSurface& source, TSystemSurface& dest, int32_t dx,
                      int32_t dy);
bool ResampleHasWide();
