// TVector4 and TVectors4: homogeneous vectors of 32-bit floats (w = 1 for every point and
// normal the system stores) and their 16-byte aligned growable list, which the vector
// transform reads and writes two at a time with 128-bit loads and stores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "math/Vectors3.h"

struct TVector4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;
};

inline constexpr TVector4 ZeroVector4{0, 0, 0, 1};
inline constexpr TVector4 AxisYVector4{0, 1, 0, 1};
inline constexpr TVector4 AxisZVector4{0, 0, 1, 1};

constexpr TVector4 Vector4(float x, float y, float z) { return {x, y, z, 1}; }
constexpr TVector4 Vector4From3(TVector3 v) { return {v.x, v.y, v.z, 1}; }
// w = 0 is not guarded: every stored vector has w = 1.
constexpr TVector3 Vector4To3(TVector4 v) { return {v.x / v.w, v.y / v.w, v.z / v.w}; }
constexpr TVector4 Vector4Sub(TVector4 a, TVector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 1}; }
constexpr TVector4 Vector4Scale(TVector4 v, float s) { return {v.x * s, v.y * s, v.z * s, 1}; }

inline float Vector4Length(TVector4 v) { return Vector3Length({v.x, v.y, v.z}); }

// For w = 1, as every caller passes; a zero-length vector gives ZeroVector4.
inline TVector4 Vector4Normalize(TVector4 v)
{
    const float length = Vector3Length(Vector4To3(v));
    if (length == 0)
        return ZeroVector4;
    return {v.x / length, v.y / length, v.z / length, 1};
}

constexpr float Vector4Dot(TVector4 a, TVector4 b) { return Vector3Dot({a.x, a.y, a.z}, {b.x, b.y, b.z}); }

constexpr TVector4 Vector4Cross(TVector4 a, TVector4 b)
{
    return Vector4From3(Vector3Cross({a.x, a.y, a.z}, {b.x, b.y, b.z}));
}

class TVectors4 {
public:
    int32_t Count = 0;

    TVectors4() = default;
    TVectors4(const TVectors4&) = delete;
    TVectors4& operator=(const TVectors4&) = delete;

    int32_t Capacity() const { return FCapacity; }

    // Address of item i, 16-byte aligned; no range check (the vector transform reads one
    // item past an odd Count, which the capacity always has room for).
    TVector4* Items(int32_t i) { return FItems + i; }
    const TVector4* Items(int32_t i) const { return FItems + i; }

    // Makes room for n items (rounded up to the growth step); contents are kept. New room
    // is zeroed so that the slot read past an odd count holds a defined value.
    void Grow(int32_t n);
    int32_t Add(const TVector4& v);
    void Clear() { Count = 0; }

private:
    std::unique_ptr<std::byte[]> FBlock;
    TVector4* FItems = nullptr;
    int32_t FCapacity = 0;
};
