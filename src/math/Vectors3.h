// TVector3 and TVectors3: 3D vectors of 32-bit floats and their growable list, the layout of
// the vertex, normal and face-point blocks of a mesh record. Lengths, dot and cross products
// are formed in double and rounded once to float32.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "math/PackedList.h"
#include "math/Vectors2.h"

struct TVector3 {
    float x = 0;
    float y = 0;
    float z = 0;
};

inline constexpr TVector3 ZeroVector3{0, 0, 0};
inline constexpr TVector3 AxisYVector3{0, 1, 0};

constexpr TVector3 Vector3(float x, float y, float z) { return {x, y, z}; }
constexpr TVector3 Vector3Sub(TVector3 a, TVector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr TVector3 Vector3Neg(TVector3 v) { return {-v.x, -v.y, -v.z}; }
constexpr TVector3 Vector3Scale(TVector3 v, float s) { return {v.x * s, v.y * s, v.z * s}; }

inline float Vector3Length(TVector3 v)
{
    const double x = v.x, y = v.y, z = v.z;
    return static_cast<float>(std::sqrt(x * x + y * y + z * z));
}

// A zero-length vector stays zero rather than becoming NaNs.
inline TVector3 Vector3Normalize(TVector3 v)
{
    const float length = Vector3Length(v);
    if (length == 0)
        return ZeroVector3;
    return {v.x / length, v.y / length, v.z / length};
}

constexpr float Vector3Dot(TVector3 a, TVector3 b)
{
    return static_cast<float>(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
                              static_cast<double>(a.z) * b.z);
}

constexpr TVector3 Vector3Cross(TVector3 a, TVector3 b)
{
    return {static_cast<float>(static_cast<double>(a.y) * b.z - static_cast<double>(a.z) * b.y),
            static_cast<float>(static_cast<double>(a.z) * b.x - static_cast<double>(a.x) * b.z),
            static_cast<float>(static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x)};
}

static_assert(sizeof(TVector3) == 12, "vectors are read as packed x, y, z floats");

class TVectors3 : public TPackedList<TVector3> {
public:
    // Copies item i; callers stay below Count.
    void GetItem(int32_t i, TVector3& v) const { v = FItems[static_cast<size_t>(i)]; }
};
