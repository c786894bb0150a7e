// The dithered conversion in its plain (Simd false) and vector form, for the tests and
// benchmarks that hold the two against each other; the show calls
// TAsciiDevice::ConvertDithered, the vector form. Not for the show's own code.
#pragma once

#include "surfaces/AsciiDraw.h"

template <bool Simd>
void ConvertDitheredWith(TAsciiDevice& device, TConsoleCells cells);
