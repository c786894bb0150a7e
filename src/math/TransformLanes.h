// The forms behind TransformVectors4, plain (Simd false), vector and wide (AVX2 only: where
// CpuFeatures().AVX2), for the tests and benchmarks that hold them against each other. Not for the show's
// own code.
#pragma once

#include <cstdint>

#include "math/CpuFeatures.h"
#include "math/Matrices4.h"

template <bool Simd>
void TransformVectors4With(const TVector4* src, TVector4* dst, int32_t pairs, const TMatrix4& m);
void TransformVectors4Wide(const TVector4* src, TVector4* dst, int32_t pairs, const TMatrix4& m);
