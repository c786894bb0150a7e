#include "math/Matrices4.h"

#include "math/TransformLanes.h"

#include <cmath>
#include <cstring>

#include "math/CpuFeatures.h"
#include "math/SimdTypes.h"

TMatrix4 MatMultiply(const TMatrix4& a, const TMatrix4& b)
{
    TMatrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<double>(a(i, k)) * b(k, j);
            r(i, j) = static_cast<float>(sum);
        }
    return r;
}

TMatrix4 MatTranslate(TVector3 v)
{
    TMatrix4 r = IdentityMatrix;
    r(3, 0) = v.x;
    r(3, 1) = v.y;
    r(3, 2) = v.z;
    return r;
}

TMatrix4 MatScale(TVector3 v)
{
    TMatrix4 r = IdentityMatrix;
    r(0, 0) = v.x;
    r(1, 1) = v.y;
    r(2, 2) = v.z;
    return r;
}

// The three rotations share one shape: the plane (p, q) turns so that axis p moves towards q.
template <int P, int Q>
static TMatrix4 PlaneRotation(float angle)
{
    const auto c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const auto s = static_cast<float>(std::sin(static_cast<double>(angle)));
    TMatrix4 r = IdentityMatrix;
    r(P, P) = c;
    r(P, Q) = s;
    r(Q, P) = -s;
    r(Q, Q) = c;
    return r;
}

TMatrix4 MatRotateX(float angle) { return PlaneRotation<1, 2>(angle); }
// About y the positive turn carries z towards x, so the sine sits in the other corner.
TMatrix4 MatRotateY(float angle) { return PlaneRotation<2, 0>(angle); }
TMatrix4 MatRotateZ(float angle) { return PlaneRotation<0, 1>(angle); }

TMatrix4 MatLookAt(TVector3 eye, TVector3 at, TVector3 up)
{
    const TVector3 z = Vector3Normalize(Vector3Sub(at, eye));
    const TVector3 x = Vector3Normalize(Vector3Cross(up, z));
    const TVector3 y = Vector3Cross(z, x);
    return {{x.x, y.x, z.x, 0,  //
             x.y, y.y, z.y, 0,  //
             x.z, y.z, z.z, 0,  //
             -Vector3Dot(x, eye), -Vector3Dot(y, eye), -Vector3Dot(z, eye), 1}};
}

TVector3 MatEyePosition(const TMatrix4& m)
{
    float eye[3];
    for (int i = 0; i < 3; ++i)
        eye[i] = static_cast<float>(-(static_cast<double>(m(i, 0)) * m(3, 0) +
                                      static_cast<double>(m(i, 1)) * m(3, 1) +
                                      static_cast<double>(m(i, 2)) * m(3, 2)));
    return {eye[0], eye[1], eye[2]};
}

template <bool Simd>
void TransformVectors4With(const TVector4* src, TVector4* dst, int32_t pairs, const TMatrix4& m)
{
    if constexpr (!Simd) {
        for (int32_t i = 0; i < 2 * pairs; ++i)
            dst[i] = Vector4Transform(src[i], m);
    } else {
        const f32x4 row0 = LoadUnaligned<f32x4>(m.M + 0), row1 = LoadUnaligned<f32x4>(m.M + 4),
                    row2 = LoadUnaligned<f32x4>(m.M + 8), row3 = LoadUnaligned<f32x4>(m.M + 12);
        // x * row0 + y * row1 + z * row2 + row3 in the plain form's order, w taken as 1.
        const auto transform = [&](f32x4 v) {
            return Broadcast<0>(v) * row0 + Broadcast<1>(v) * row1 + Broadcast<2>(v) * row2 + row3;
        };
        for (int32_t i = 0; i < pairs; ++i) {
            // Both loads precede both stores, so src and dst may be the same array.
            const f32x4 a = LoadUnaligned<f32x4>(src + 2 * i), b = LoadUnaligned<f32x4>(src + 2 * i + 1);
            StoreUnaligned(dst + 2 * i, transform(a));
            StoreUnaligned(dst + 2 * i + 1, transform(b));
        }
    }
}

template void TransformVectors4With<false>(const TVector4*, TVector4*, int32_t, const TMatrix4&);
template void TransformVectors4With<true>(const TVector4*, TVector4*, int32_t, const TMatrix4&);

// The vector form with a pair of vectors to a register. Compiled for AVX2 alone, without FMA,
// so each product is rounded before its sum, as in the other forms. Written without helper
// calls: each would be compiled for the baseline processor.
[[TARVO_AVX2]] void TransformVectors4Wide(const TVector4* src, TVector4* dst, int32_t pairs,
                                          const TMatrix4& m)
{
    f32x8 rows[4];
    for (int r = 0; r < 4; ++r) {
        std::memcpy(&rows[r], m.M + 4 * r, 16);
        std::memcpy(reinterpret_cast<float*>(&rows[r]) + 4, m.M + 4 * r, 16);
    }
    for (int32_t i = 0; i < pairs; ++i) {
        f32x8 v;
        std::memcpy(&v, src + 2 * i, sizeof v);
        const f32x8 x = __builtin_shufflevector(v, v, 0, 0, 0, 0, 4, 4, 4, 4);
        const f32x8 y = __builtin_shufflevector(v, v, 1, 1, 1, 1, 5, 5, 5, 5);
        const f32x8 z = __builtin_shufflevector(v, v, 2, 2, 2, 2, 6, 6, 6, 6);
        const f32x8 out = x * rows[0] + y * rows[1] + z * rows[2] + rows[3];
        std::memcpy(static_cast<void*>(dst + 2 * i), &out, sizeof out);
    }
}

void TransformVectors4(const TVector4* src, TVector4* dst, int32_t pairs, const TMatrix4& m)
{
    if (CpuFeatures().AVX2)
        TransformVectors4Wide(src, dst, pairs, m);
    else if (CpuFeatures().SSE)
        TransformVectors4With<true>(src, dst, pairs, m);
    else
        TransformVectors4With<false>(src, dst, pairs, m);
}
