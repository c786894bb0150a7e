// TMatrix4 and the matrix functions: row-major 4 x 4 matrices of 32-bit floats for row
// vectors (v' = v x M, so A x B applies A first), translation in row 3, a left-handed view
// that looks along +z, angles in radians. Matrix builders form their sums in double and
// round each element once.
//
// The vector transform rounds every product and sum to float32 in the order
// x*row0 + y*row1 + z*row2 + w*row3, the order of the 128-bit path, so that the scalar and
// the vector path give the same bits for w = 1.
#pragma once

#include <cstdint>

#include "math/Vectors4.h"

struct TMatrix4 {
    float M[16];  // element (row r, column c) is M[r * 4 + c]

    constexpr float& operator()(int r, int c) { return M[r * 4 + c]; }
    constexpr float operator()(int r, int c) const { return M[r * 4 + c]; }
};

inline constexpr TMatrix4 IdentityMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

TMatrix4 MatMultiply(const TMatrix4& a, const TMatrix4& b);
TMatrix4 MatTranslate(TVector3 v);
TMatrix4 MatScale(TVector3 v);
TMatrix4 MatRotateX(float angle);
TMatrix4 MatRotateY(float angle);
TMatrix4 MatRotateZ(float angle);
TMatrix4 MatLookAt(TVector3 eye, TVector3 at, TVector3 up);
// The eye of a view matrix whose upper 3 x 3 part is orthonormal: the transposed rotation
// applied to the negated translation row.
TVector3 MatEyePosition(const TMatrix4& m);

constexpr TVector4 Vector4Transform(const TVector4& v, const TMatrix4& m)
{
    TVector4 r;
    r.x = v.x * m.M[0] + v.y * m.M[4] + v.z * m.M[8] + v.w * m.M[12];
    r.y = v.x * m.M[1] + v.y * m.M[5] + v.z * m.M[9] + v.w * m.M[13];
    r.z = v.x * m.M[2] + v.y * m.M[6] + v.z * m.M[10] + v.w * m.M[14];
    r.w = v.x * m.M[3] + v.y * m.M[7] + v.z * m.M[11] + v.w * m.M[15];
    return r;
}

// Transforms 2 * pairs consecutive vectors from src into dst (which may be src). Callers pass
// pairs = (count + 1) / 2, so an odd count also writes the slot after the last vector: both
// arrays need room for it, which a TVectors4's capacity always has. The vector path takes the
// input w as 1, which every stored vector has.
void TransformVectors4(const TVector4* src, TVector4* dst, int32_t pairs, const TMatrix4& m);
